#include "report.h"

#include "encoding.h"
#include "words.h"

namespace {

// The first CR or LF in line from `from` on, or line.size().
std::size_t findBreak(std::string_view line, std::size_t from) { return FindEitherByte(line, from, '\r', '\n'); }

bool holdsBreak(std::string_view line) { return findBreak(line, 0) != line.size(); }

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
  if (form_ == ReportForm::Gb18030)
    AppendReportLine(line, "\r\n", pending_);
  else
    AppendReportLine(Gb18030ToUtf8(line), "\n", pending_);
  if (pending_.size() >= kPendingBytes) flush();
}

void ReportWriter::addLabelledLine(std::string_view token, std::string_view label) {
  // Most lines hold no line break: those are written as they stand.
  if (form_ != ReportForm::Gb18030 || holdsBreak(token) || holdsBreak(label))
    return LineSink::addLabelledLine(token, label);
  pending_.append(token).append(label).append("\r\n");
  if (pending_.size() >= kPendingBytes) flush();
}

void ReportWriter::flush() {
  output_.write(pending_);
  pending_.clear();
}
