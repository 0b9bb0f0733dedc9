#include "report.h"

#include "encoding.h"

namespace {

// The first CR or LF in line from `from` on, or line.size().
std::size_t findBreak(std::string_view line, std::size_t from) {
  while (from < line.size() && line[from] != '\r' && line[from] != '\n') ++from;
  return from;
}

}  // namespace

void AppendReportLine(std::string_view line, std::string_view newline, std::string& out) {
  std::size_t i = 0;
  do {
    const std::size_t lineBreak = findBreak(line, i);
    out.append(line.substr(i, lineBreak - i));
    out.append(newline);
    if (lineBreak == line.size()) return;
    const bool crlf = line[lineBreak] == '\r' && lineBreak + 1 < line.size() && line[lineBreak + 1] == '\n';
    i = lineBreak + (crlf ? 2 : 1);
  } while (i < line.size());
}

void ReportWriter::addLine(std::string_view line) {
  scratch_.clear();
  if (form_ == ReportForm::Gb18030) {
    AppendReportLine(line, "\r\n", scratch_);
  } else {
    AppendReportLine(Gb18030ToUtf8(line), "\n", scratch_);
  }
  output_.write(scratch_);
}
