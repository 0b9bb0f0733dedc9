#pragma once

#include <string>
#include <string_view>

#include "marks.h"
#include "files.h"
#include "sinks.h"

// Writes the outcome of a scan as one JSON object (UTF-8):
//   {"lines": ["x   标识符", ...],
//    "colors": [[start, length, "navy"|"green"], ...],
//    "bold": [[start, length], ...]}
// "lines" are the scan's lines exactly as it added them; the runs are the
// final mark-up of the analysed text, maximal and in order, with 0-based byte
// offsets. Lines are written as they come; the runs at finish().
class JsonReport final : public LineSink {
 public:
  explicit JsonReport(ByteOutput& output);
  void addLine(std::string_view line, SourceSpan from) override;
  void finish(const MarkResolver& marks);

 private:
  ByteOutput& output_;
  std::string scratch_;
  bool firstLine_ = true;
};

// Appends text (UTF-8) as a JSON string literal.
void AppendJsonString(std::string_view text, std::string& out);
