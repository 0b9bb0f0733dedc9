#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files.h"
#include "rules.h"
#include "sinks.h"
#include "source_places.h"

// Writes each finding in the form compilers give their warnings, which
// editors read (a quickfix list, a compilation buffer, a problem matcher),
// UTF-8:
//   main.c:12:5: warning: "=" in an if condition; "==" may be meant [ceqcheck]
//      12 |     if (a = b) x();
//         |     ^~~~~~~~~~~~~~~
// The source line follows, and a mark under the finding; a tab stays a tab
// and a wide character takes two places, so that the mark stands under it.
// The words after "FILE:LINE:COL: " are the rule's severity and message (see
// rules.h) and the tool's name in brackets.
class DiagnosticsWriter final : public FindingSink {
 public:
  // places must see every piece of the text.
  DiagnosticsWriter(ByteOutput& output, std::string_view file, std::string_view tool, PlaceFinder& places);
  void addFinding(const Finding& finding) override;
  std::size_t findings() const { return findings_; }

 private:
  ByteOutput& output_;
  std::string file_;
  std::string_view tool_;
  PlaceFinder& places_;
  std::string scratch_;
  std::size_t findings_ = 0;
};
