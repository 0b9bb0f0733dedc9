/*
 * Turns scan lines and list text into report bytes. ReportWriter gathers its output in a 256 KiB
 * buffer. put copies any bytes and spills to the output when the buffer is full, while putLine
 * writes a line of one or two parts with its CR LF in one copy when it fits. flush hands the
 * buffer on, and the destructor calls it too. GB18030 lines are written as they are, and UTF-8
 * lines are decoded and re-encoded first.
 */
#include "report.h"

#include <cstring>

#include "encoding.h"

namespace {

// Copies a few bytes, as most tokens and labels are, without a call: pieces
// of fixed size that may overlap.
inline char* copyShort(char* to, std::string_view bytes) {
  const std::size_t n = bytes.size();
  const char* from = bytes.data();
  // For 8 to 16 bytes, two 8-byte copies cover the range from both ends and overlap in the middle.
  // For n = 11 they cover bytes 0–7 and 3–10. The 4-to-7 case works the same way with 4-byte
  // copies.
  if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 16) {
    std::memcpy(to, from, n);
  } else {
    // Fewer than 4 bytes, including none, are copied one at a time.
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
  return to + n;
}

}  // namespace

void AppendReportLine(std::string_view line, std::string_view newline, std::string& out) {
  ForEachShownLine(line, [&](std::string_view shown) { out.append(shown).append(newline); });
}

std::string ReportOfListText(std::u16string_view text) {
  std::string report;
  // An eighth more than the character count leaves room for the CR LF pairs and for characters
  // that take several bytes.
  report.reserve(text.size() + text.size() / 8);
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = begin;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    EncodeGb18030(text.substr(begin, end - begin), report);
    report += "\r\n";
    begin = end + 1;
  }
  return report;
}

ReportWriter::ReportWriter(ByteOutput& output, ReportForm form)
    : output_(output), form_(form), buffer_(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {}

void ReportWriter::put(std::string_view bytes) {
  if (bytes.empty()) return;  // whose data may be null, which memcpy never takes
  // Bytes that don't fit flush the buffer first. Bytes larger than the whole buffer then go
  // straight to the output, after the flush, so the order is kept.
  if (bytes.size() > kBufferBytes - used_) {
    flush();
    if (bytes.size() > kBufferBytes) return output_.write(bytes);
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void ReportWriter::putLine(std::string_view first, std::string_view second) {
  const std::size_t size = first.size() + second.size() + 2;
  if (size > kBufferBytes) {
    put(first);
    put(second);
    put("\r\n");
    return;
  }
  // size is known to fit in an empty buffer, so after this flush the copies below cannot overrun
  // it.
  if (size > kBufferBytes - used_) flush();
  char* at = copyShort(buffer_.get() + used_, first);
  at = copyShort(at, second);
  at[0] = '\r';
  at[1] = '\n';
  used_ += size;
}

void ReportWriter::addLine(std::string_view line, SourceSpan) {
  if (form_ == ReportForm::Gb18030) {
    // Most lines hold no line break: those are written as they stand.
    if (!HoldsLineBreak(line))
      putLine(line, {});
    else
      ForEachShownLine(line, [&](std::string_view shown) { putLine(shown, {}); });
    return;
  }
  // For UTF-8 form, the line is decoded and re-encoded through the reused members wide_ and utf8_,
  // and each shown line gets LF.
  wide_.clear();
  DecodeGb18030(line, wide_);
  utf8_.clear();
  EncodeUtf8(wide_, utf8_);
  ForEachShownLine(utf8_, [&](std::string_view shown) {
    put(shown);
    put("\n");
  });
}

void ReportWriter::addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) {
  // Token and label are joined directly only for GB18030 parts without breaks; otherwise the
  // LineSink default is used.
  if (form_ != ReportForm::Gb18030 || HoldsLineBreak(token) || HoldsLineBreak(label))
    return LineSink::addLabelledLine(token, label, from);
  putLine(token, label);
}

void ReportWriter::flush() {
  if (used_ == 0) return;
  output_.write({buffer_.get(), used_});
  used_ = 0;
}
