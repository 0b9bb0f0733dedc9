#pragma once

#include <string>
#include <string_view>

#include "files.h"
#include "sinks.h"

// The report: the Results list's lines as they are shown and saved.
//
// A scan line may hold line breaks of its own (the C scan's lines end with CR
// or CR LF; a wrongly quoted Pascal string holds a CR). The list shows every
// CR LF, lone CR and lone LF inside a line as a line break; a break at the
// very end of the line merges with the line's own end.
//   "if (a=b)\r\n" -> "if (a=b)" + newline
//   "'ab\r   ..."  -> "'ab" + newline + "   ..." + newline

// Appends a scan line to out in that form, each of its lines followed by newline.
void AppendReportLine(std::string_view line, std::string_view newline, std::string& out);

enum class ReportForm {
  Gb18030,  // as the report file is saved: GB18030, CR LF after every line
  Utf8,     // for a terminal: UTF-8, LF after every line
};

// Writes each line it is given, in report form, to an output: in pieces as
// the lines come, the rest when it goes (or at flush()).
class ReportWriter final : public LineSink {
 public:
  ReportWriter(ByteOutput& output, ReportForm form) : output_(output), form_(form) {}
  ~ReportWriter() override { flush(); }
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  void addLine(std::string_view line) override;
  void addLabelledLine(std::string_view token, std::string_view label) override;
  void flush();

 private:
  static constexpr std::size_t kPendingBytes = 64 * 1024;
  ByteOutput& output_;
  ReportForm form_;
  std::string pending_;
};
