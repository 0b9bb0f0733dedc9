#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "byte_search.h"
#include "files.h"
#include "sinks.h"

// The report: the Results list's lines as they are shown and saved. The
// console tools write it from the scan's lines, the window from what its list
// holds; both go through here.
//
// Line breaks. A scan line may hold breaks of its own (the C scan's lines end
// with CR or CR LF; a wrongly quoted Pascal string holds a CR). The list shows
// every CR LF, lone CR and lone LF inside a scan line as a line break, and one
// at the very end of the line merges with the line's own end:
//   "if (a=b)\r\n" -> "if (a=b)"       "'ab\r   ..." -> "'ab", "   ..."
// The list's own text separates its lines with '\n', U+2028 or U+2029 (see
// IsLineBreak); the empty remainder after its last break is not a line.
// Saved, every shown line is followed by CR LF, in GB18030; for a terminal,
// by LF, in UTF-8.

// True when a scan line holds a break of its own (a CR or an LF), which the
// list shows as more than one line.
inline bool HoldsLineBreak(std::string_view line) { return FindEitherByte(line, 0, '\r', '\n') != line.size(); }

// Calls visit(part) for each line that the list shows for a scan line.
template <typename Visit>
void ForEachShownLine(std::string_view line, Visit&& visit) {
  std::size_t i = 0;
  do {
    const std::size_t lineBreak = FindEitherByte(line, i, '\r', '\n');
    visit(line.substr(i, lineBreak - i));
    if (lineBreak == line.size()) return;
    const bool crlf = line[lineBreak] == '\r' && lineBreak + 1 < line.size() && line[lineBreak + 1] == '\n';
    i = lineBreak + (crlf ? 2 : 1);
  } while (i < line.size());
}

// Appends a scan line to out as the list shows it, each of its shown lines
// followed by newline.
void AppendReportLine(std::string_view line, std::string_view newline, std::string& out);

// The report file of the list's own text (UTF-16): GB18030, CR LF after every
// line.   u"a\u2029b" -> "a\r\nb\r\n"     u"a\u2029" -> "a\r\n"     u"" -> ""
std::string ReportOfListText(std::u16string_view text);

enum class ReportForm {
  Gb18030,  // as the report file is saved: GB18030, CR LF after every line
  Utf8,     // for a terminal: UTF-8, LF after every line
};

// Writes each scan line it is given, in report form, to an output: gathered
// in a buffer of its own, handed on in large pieces as it fills, the rest
// when it goes (or at flush()).
class ReportWriter final : public LineSink {
 public:
  ReportWriter(ByteOutput& output, ReportForm form);
  ~ReportWriter() override { flush(); }
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  void addLine(std::string_view line, SourceSpan from) override;
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override;
  void flush();

 private:
  static constexpr std::size_t kBufferBytes = 256 * 1024;
  void put(std::string_view bytes);
  // A line of one or two parts and its CR LF, in one piece of the buffer
  // when it fits.
  void putLine(std::string_view first, std::string_view second);
  ByteOutput& output_;
  ReportForm form_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::u16string wide_;  // a line on its way to UTF-8
  std::string utf8_;
};
