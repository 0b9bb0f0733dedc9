#include "report.h"

#include <cstdint>

#include "encoding.h"
#include "words.h"

namespace {

// True when line holds a CR or LF; eight bytes at a time, as most lines hold none.
bool holdsBreak(std::string_view line) {
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    const std::uint64_t word = LoadWord(line.data() + i);
    if (HoldsByte(word, '\r') || HoldsByte(word, '\n')) return true;
  }
  for (; i < line.size(); ++i)
    if (line[i] == '\r' || line[i] == '\n') return true;
  return false;
}

// The first CR or LF in line from `from` on, or line.size().
std::size_t findBreak(std::string_view line, std::size_t from) {
  while (from < line.size() && line[from] != '\r' && line[from] != '\n') ++from;
  return from;
}

}  // namespace

void AppendReportLine(std::string_view line, std::string_view newline, std::string& out) {
  if (!holdsBreak(line)) {
    out.append(line);
    out.append(newline);
    return;
  }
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
