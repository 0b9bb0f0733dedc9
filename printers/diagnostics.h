#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "decoding.h"
#include "files.h"
#include "rules.h"
#include "sinks.h"
#include "source_places.h"

// The escape sequences (SGR parameters, such as "01;35") that colour each
// part of a diagnostic on a terminal; empty: that part is not coloured.
struct DiagnosticColors {
  std::string locus = "01";      // FILE:LINE:COLUMN:
  std::string error = "01;31";
  std::string warning = "01;35";
  std::string note = "01;36";
  std::string caret = "01;32";   // the mark under the finding
};

// The colours gcc uses, changed by a GCC_COLORS setting in its form
// ("error=01;31:warning=01;35:note=01;36:range1=32:locus=01"); an
// empty setting colours nothing.
DiagnosticColors ColorsOf(const char* gccColors);

// How the columns of a diagnostic are counted.
enum class ColumnCount {
  Bytes,    // 1-based bytes of the line as the file holds it (an undecodable byte is one)
  Display,  // 1-based places on a screen: a tab to the next multiple of 8, a wide character two
};

struct DiagnosticsStyle {
  ColumnCount columns = ColumnCount::Bytes;
  SourceEncoding encoding = SourceEncoding::Gb18030;  // how the file holds its text, for bytes
  const DiagnosticColors* colors = nullptr;           // null: no colour
};

// Writes each finding in the form compilers give their warnings, which
// editors read (a quickfix list, a compilation buffer, a problem matcher),
// UTF-8:
//   main.c:12:5: warning: "=" in an if condition; "==" may be meant [ceqcheck]
//      12 |     if (a = b) x();
//         |     ^~~~~~~~~~~~~~~
// The words after "FILE:LINE:COLUMN: " are the rule's severity and message
// (see rules.h) and the tool's name in brackets. The source line follows, and
// a mark under the finding; a tab stays a tab and a wide character takes two
// places, so that the mark stands under it on a terminal. A rule with a note
// adds a line "FILE:LINE:COLUMN: note: ...".
class DiagnosticsWriter final : public FindingSink {
 public:
  // places must see every piece of the text.
  DiagnosticsWriter(ByteOutput& output, std::string_view file, std::string_view tool, PlaceFinder& places,
                    DiagnosticsStyle style = {});
  void addFinding(const Finding& finding) override;
  std::size_t findings() const { return findings_; }

 private:
  void colored(std::string_view text, const std::string DiagnosticColors::*part);

  ByteOutput& output_;
  std::string file_;
  std::string_view tool_;
  PlaceFinder& places_;
  DiagnosticsStyle style_;
  std::string scratch_;
  std::size_t findings_ = 0;
};
