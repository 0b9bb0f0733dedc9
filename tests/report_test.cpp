/*
 * Tests how report lines are written. AppendReportLine turns a bare CR, a bare LF or a CR LF
 * inside a line into the given break, and ends the line with one break unless it already ends with
 * one. ReportWriter, fed lines whole or as a token and a label, writes them through a ByteOutput
 * either in GB18030 with CR LF or in UTF-8 with LF. Lines of any length must come out just as
 * AppendReportLine would give them.
 */
#include <gtest/gtest.h>

#include <string>

#include "files.h"
#include "report.h"
#include "support.h"

namespace {

TEST(AppendReportLine, BreaksInsideALineBecomeLines) {
  const struct {
    const char* name;
    std::string line;
    std::string want;
  } cases[] = {
      {"plain", "abc", "abc\r\n"},
      {"empty", "", "\r\n"},
      {"ends with CR LF", "if (a=b)\r\n", "if (a=b)\r\n"},
      {"ends with CR", "if(a=b)\r", "if(a=b)\r\n"},
      {"ends with LF", "ab\n", "ab\r\n"},
      {"only a break", "\r\n", "\r\n"},
      {"CR inside", "'ab\r   x", "'ab\r\n   x\r\n"},
      {"LF inside", "a\nb", "a\r\nb\r\n"},
      {"CR then CR LF", "a\r\r\nb", "a\r\n\r\nb\r\n"},
      {"two breaks at the end", "a\r\n\r\n", "a\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    // In "CR then CR LF", the lone CR becomes one break and the CR LF that follows becomes a
    // second, giving "a\r\n\r\nb\r\n".
    AppendReportLine(c.line, "\r\n", out);
    EXPECT_EQ(out, c.want);
  }
}

class StringOutput final : public ByteOutput {
 public:
  // Gathers everything the writer sends out, so the test can compare it as one string.
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

TEST(ReportWriter, WritesGb18030WithCrLfOrUtf8WithLf) {
  // The input is GB18030, so the UTF-8 writer must convert it. The bare CR ending the second line
  // becomes each writer's own break.
  const std::string lines[] = {Gbk("x   标识符"), "if (a=b)\r", Gbk("分析完毕！")};
  StringOutput gbk;
  StringOutput utf8;
  ReportWriter gbkWriter(gbk, ReportForm::Gb18030);
  ReportWriter utf8Writer(utf8, ReportForm::Utf8);
  for (const std::string& line : lines) {
    gbkWriter.addLine(line, {});
    utf8Writer.addLine(line, {});
  }
  // Both writers are flushed so that everything they hold is in the strings before the comparison.
  gbkWriter.flush();
  utf8Writer.flush();
  EXPECT_EQ(gbk.text, Gbk("x   标识符\r\nif (a=b)\r\n分析完毕！\r\n"));
  EXPECT_EQ(utf8.text, "x   标识符\nif (a=b)\n分析完毕！\n");
}

TEST(ReportWriter, ALineInTwoPartsIsWrittenAsTheWholeLine) {
  const struct {
    const char* name;
    std::string token, label;
  } cases[] = {
      {"plain", "x", Gbk("   标识符")},
      {"break in the token", "'ab\r", Gbk("   错误引用的常量字符串")},
      {"break in the label", "", "\r"},
      {"both empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringOutput whole;
    StringOutput parts;
    ReportWriter wholeWriter(whole, ReportForm::Gb18030);
    ReportWriter partsWriter(parts, ReportForm::Gb18030);
    wholeWriter.addLine(c.token + c.label, {});
    // Splitting a line into token and label must give the same bytes as adding it whole, even when
    // the label is only a CR.
    partsWriter.addLabelledLine(c.token, c.label, {});
    wholeWriter.flush();
    partsWriter.flush();
    EXPECT_EQ(parts.text, whole.text);
  }
}

TEST(ReportWriter, LinesOfAnyLengthAcrossTheBufferComeOutWhole) {
  // Lines that end the buffer exactly, straddle it, and outgrow it, whole or
  // in two parts, among short ones.
  std::string expected;
  StringOutput out;
  {
    ReportWriter writer(out, ReportForm::Gb18030);
    std::size_t written = 0;
    for (const std::size_t length : {std::size_t{5}, std::size_t{262139}, std::size_t{7}, std::size_t{300000},
                                     std::size_t{1}, std::size_t{262142}, std::size_t{262143}, std::size_t{0},
                                     std::size_t{524288}, std::size_t{12}}) {
      const std::string line(length, static_cast<char>('a' + written % 26));
      // Even-numbered lines go in whole, and odd ones go in halved as token and label. The fill
      // letter changes with each line, so a misplaced piece would show.
      if (written++ % 2 == 0) {
        writer.addLine(line, {});
      } else {
        writer.addLabelledLine(line.substr(0, length / 2), line.substr(length / 2), {});
      }
      AppendReportLine(line, "\r\n", expected);
    }
  }
  // Comparing sizes first, and then using EXPECT_TRUE on ==, keeps a failure from printing strings
  // of several hundred kilobytes.
  EXPECT_EQ(out.text.size(), expected.size());
  EXPECT_TRUE(out.text == expected);
}

}  // namespace
