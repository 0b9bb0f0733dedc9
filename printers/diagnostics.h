#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files.h"
#include "sinks.h"
#include "source_places.h"

// Writes every report line that comes from somewhere as a finding, in the
// form compilers give their warnings, which editors read (a quickfix list, a
// compilation buffer, a problem matcher), UTF-8:
//   main.c:12:5: warning: "=" in an if condition; "==" may be meant [ceqcheck]
//      12 |     if (a = b) x();
//         |     ^~~~~~~~~~~~~~~
// The source line follows, and a mark under the finding; a tab stays a tab
// and a wide character takes two places, so that the mark stands under it.
class DiagnosticsWriter final : public LineSink {
 public:
  // message: what follows "FILE:LINE:COL: ", such as `warning: ... [ceqcheck]`.
  // places must see every piece of the text.
  DiagnosticsWriter(ByteOutput& output, std::string_view file, std::string_view message, PlaceFinder& places);
  void addLine(std::string_view line, SourceSpan from) override;
  std::size_t findings() const { return findings_; }

 private:
  ByteOutput& output_;
  std::string file_;
  std::string_view message_;
  PlaceFinder& places_;
  std::string scratch_;
  std::size_t findings_ = 0;
};
