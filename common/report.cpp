/*
 * Writes scan lines as report text into a pending buffer, which goes to the output once it reaches
 * 64 KiB and on flush. ReportOfListText turns a whole UTF-16 list into GB18030 lines that end with
 * CR LF.
 */
#include "report.h"

#include "encoding.h"

namespace {

bool holdsBreak(std::string_view line) { return FindEitherByte(line, 0, '\r', '\n') != line.size(); }

}  // namespace

void AppendReportLine(std::string_view line, std::string_view newline, std::string& out) {
  ForEachShownLine(line, [&](std::string_view shown) { out.append(shown).append(newline); });
}

std::string ReportOfListText(std::u16string_view text) {
  std::string report;
  report.reserve(text.size() + text.size() / 8);
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = begin;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    EncodeGb18030(text.substr(begin, end - begin), report);
    report += "\r\n";
    // Each break ends a line, so a text that ends with a break gains no empty last line, while a
    // last line without a break still gets CR LF.
    begin = end + 1;
  }
  return report;
}

void ReportWriter::addLine(std::string_view line, SourceSpan) {
  if (form_ == ReportForm::Gb18030)
    AppendReportLine(line, "\r\n", pending_);
  else
    AppendReportLine(Gb18030ToUtf8(line), "\n", pending_);
  if (pending_.size() >= kPendingBytes) flush();
}

void ReportWriter::addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) {
  // Most lines hold no line break: those are written as they stand.
  if (form_ != ReportForm::Gb18030 || holdsBreak(token) || holdsBreak(label))
    return LineSink::addLabelledLine(token, label, from);
  pending_.append(token).append(label).append("\r\n");
  if (pending_.size() >= kPendingBytes) flush();
}

void ReportWriter::flush() {
  output_.write(pending_);
  pending_.clear();
}
