#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files.h"
#include "marks.h"
#include "rules.h"
#include "sinks.h"
#include "source_places.h"

// Writes the outcome of a scan as one JSON object on one line (UTF-8):
//   {"file": "a.pas",                     (only when the caller names it)
//    "lines": ["x   标识符", ..., "分析完毕！"],
//    "positions": [[1, 1], ..., null],
//    "colors": [[start, length, "navy"|"green"], ...],
//    "bold": [[start, length], ...],
//    "findings": [{"rule": "unclosed-string", "line": 3, "column": 9,
//                  "message": "string constant exceeds line"}, ...]}
// "lines" are the scan's lines exactly as it added them; "positions" gives
// for each the 1-based line and column where it comes from in the source
// (null for "分析完毕！"); the runs are the final mark-up of the analysed text,
// maximal and in order, in 0-based byte offsets. Columns count characters.
// "findings" is there for a scan whose findings are not its lines. Lines are
// written as they come, the rest at finish().
class JsonReport final : public LineSink, public FindingSink {
 public:
  // places finds the positions: it must see every piece of the text.
  JsonReport(ByteOutput& output, std::string_view file, PlaceFinder& places, bool withFindings);
  void addLine(std::string_view line, SourceSpan from) override;
  void addFinding(const Finding& finding) override;
  void finish(const MarkResolver& marks);

 private:
  static constexpr std::uint32_t kNowhere = 0;
  struct Found {
    Rule rule;
    SourcePlace place;
  };
  ByteOutput& output_;
  PlaceFinder& places_;
  bool withFindings_;
  std::string scratch_;
  bool firstLine_ = true;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> positions_;  // line 0: nowhere
  std::vector<Found> findings_;
};

// Appends text (UTF-8) as a JSON string literal; bytes that are not UTF-8
// become U+FFFD.
void AppendJsonString(std::string_view text, std::string& out);
