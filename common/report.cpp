#include "report.h"

#include "encoding.h"

void AppendReportLine(std::string_view line, std::string_view newline, std::string& out) {
  std::size_t i = 0;
  do {
    const std::size_t lineBreak = line.find_first_of("\r\n", i);
    if (lineBreak == std::string_view::npos) {
      out.append(line.substr(i));
      out.append(newline);
      return;
    }
    out.append(line.substr(i, lineBreak - i));
    out.append(newline);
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
