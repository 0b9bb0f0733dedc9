#include "decoding.h"

#include <algorithm>
#include <cstring>

#include "byte_search.h"
#include "encoding.h"
#include "gb18030_table.h"

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

char16_t utf16Unit(std::string_view bytes, std::size_t i, SourceEncoding encoding) {
  const auto first = static_cast<unsigned char>(bytes[i]);
  const auto second = static_cast<unsigned char>(bytes[i + 1]);
  return encoding == SourceEncoding::Utf16LE ? static_cast<char16_t>(first | second << 8)
                                             : static_cast<char16_t>(first << 8 | second);
}

// The length of the start of bytes that is ASCII without a NUL, looked at
// 64 bytes at a time, then eight.
std::size_t PlainAsciiPrefix(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + Block64::kSize <= bytes.size(); i += Block64::kSize) {
    const Block64 block(bytes.data() + i);
    if ((block.notAscii() | block.equalTo('\0')) != 0) break;
  }
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t word = LoadWord(bytes.data() + i);
    if ((word & 0x8080808080808080u) != 0 || HoldsByte(word, 0)) break;
  }
  while (i < bytes.size() && bytes[i] != '\0' && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

bool holdsNulUnit(std::string_view bytes, SourceEncoding encoding) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (utf16Unit(bytes, i, encoding) == 0) return true;
  return false;
}

// UTF-16 with every lone surrogate, and an odd last byte, as U+FFFD.
void decodeUtf16(std::string_view bytes, SourceEncoding encoding, std::u16string& out) {
  const std::size_t units = bytes.size() / 2;
  out.reserve(out.size() + units + 1);
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = utf16Unit(bytes, 2 * k, encoding);
    if (IsHighSurrogate(u) && k + 1 < units && IsLowSurrogate(utf16Unit(bytes, 2 * k + 2, encoding))) {
      out.push_back(u);
      out.push_back(utf16Unit(bytes, 2 * ++k, encoding));
    } else {
      out.push_back(IsHighSurrogate(u) || IsLowSurrogate(u) ? kReplacementCharacter : u);
    }
  }
  if (bytes.size() % 2 != 0) out.push_back(kReplacementCharacter);
}

// Turns every CR LF and lone CR in out[from..] into '\n'.
void normaliseBreaks(std::u16string& out, std::size_t from) {
  const auto first = std::find(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), u'\r');
  std::size_t write = static_cast<std::size_t>(first - out.begin());
  for (std::size_t read = write; read < out.size(); ++read) {
    if (out[read] == u'\r') {
      out[write++] = u'\n';
      if (read + 1 < out.size() && out[read + 1] == u'\n') ++read;
    } else {
      out[write++] = out[read];
    }
  }
  out.resize(write);
}

// Whether bytes[i] is an ASCII character of its own in GB18030: below 0x80,
// and inside no sequence that may start up to three bytes before it, cut by
// shape as the decoding cuts them (see Gb18030SequenceLength): "\x81\x36\n\x81"
// is one such sequence, whatever iconv then makes of it.
bool gbStandsAlone(std::string_view bytes, std::size_t i) {
  if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  for (std::size_t back = 1; back <= 3 && back <= i; ++back)
    if (static_cast<unsigned char>(bytes[i - back]) >= 0x80 && Gb18030SequenceLength(bytes, i - back) > back)
      return false;
  return true;
}

}  // namespace

bool FormatDetector::feed(std::string_view bytes) {
  if (notText_) return false;
  if (phase_ == Phase::Start) {
    // The byte-order mark is told from the first three bytes.
    if (start_.size() + bytes.size() < 3) {
      start_.append(bytes);
      return true;
    }
    const std::size_t taken = 3 - start_.size();
    start_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    const std::string start = std::move(start_);
    start_.clear();
    std::string_view head = start;
    if (startsWith(head, "\xFF\xFE") || startsWith(head, "\xFE\xFF")) {
      phase_ = Phase::Utf16;
      format_ = {head[0] == '\xFF' ? SourceEncoding::Utf16LE : SourceEncoding::Utf16BE, 2};
      head.remove_prefix(2);
    } else {
      phase_ = Phase::Other;
      if (startsWith(head, "\xEF\xBB\xBF")) {
        format_ = {SourceEncoding::Utf8, 3};
        head.remove_prefix(3);
      }
    }
    feedBody(head);
  }
  feedBody(bytes);
  return !notText_;
}

void FormatDetector::feedBody(std::string_view bytes) {
  if (notText_ || bytes.empty()) return;
  if (phase_ == Phase::Utf16) {
    if (oddByte_) {
      const char unit[2] = {firstHalf_, bytes[0]};
      if (unit[0] == '\0' && unit[1] == '\0') notText_ = true;
      bytes.remove_prefix(1);
      oddByte_ = false;
    }
    if (holdsNulUnit(bytes.substr(0, bytes.size() & ~std::size_t{1}), format_.encoding)) notText_ = true;
    if (bytes.size() % 2 != 0) {
      oddByte_ = true;
      firstHalf_ = bytes.back();
    }
    return;
  }
  // Most sources are plain ASCII: NUL bytes and what is not ASCII are
  // looked for at once, eight bytes at a time.
  const std::size_t plain = PlainAsciiPrefix(bytes);
  if (plain == bytes.size() && unfinished_.empty()) return;
  nonAscii_ = true;
  if (std::memchr(bytes.data() + plain, 0, bytes.size() - plain) != nullptr) {
    notText_ = true;
    return;
  }
  if (format_.encoding == SourceEncoding::Gb18030 && utf8Valid_) checkUtf8(bytes);
}

void FormatDetector::checkUtf8(std::string_view bytes) {
  // A sequence cut off by the bytes fed before is finished first.
  if (!unfinished_.empty()) {
    const auto lead = static_cast<unsigned char>(unfinished_[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::size_t more = std::min(bytes.size(), length - unfinished_.size());
    unfinished_.append(bytes.substr(0, more));
    bytes.remove_prefix(more);
    if (unfinished_.size() < length) return;  // the bytes ran out again
    const Utf8Sequence sequence = Utf8SequenceAt(unfinished_, 0);
    unfinished_.clear();
    if (!sequence.valid || sequence.length != length) {
      utf8Valid_ = false;
      return;
    }
    multibyte_ = true;
  }
  // A sequence that the end of these bytes cuts off waits for the next.
  std::size_t whole = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length > back) whole = bytes.size() - back;
    break;
  }
  const Utf8Check check = CheckUtf8(bytes.substr(0, whole));
  utf8Valid_ = check.valid;
  multibyte_ = multibyte_ || check.multibyte;
  if (utf8Valid_) unfinished_.assign(bytes.substr(whole));
}

std::optional<SourceFormat> FormatDetector::finish() {
  if (phase_ == Phase::Start) {
    // Fewer than three bytes in all.
    const std::string start = std::move(start_);
    start_.clear();
    phase_ = Phase::Other;
    if (startsWith(start, "\xFF\xFE") || startsWith(start, "\xFE\xFF")) {
      phase_ = Phase::Utf16;
      format_ = {start[0] == '\xFF' ? SourceEncoding::Utf16LE : SourceEncoding::Utf16BE, 2};
      feedBody(std::string_view(start).substr(2));
    } else {
      feedBody(start);
    }
  }
  if (notText_) return std::nullopt;
  if (phase_ == Phase::Other && format_.bomLength == 0 && utf8Valid_ && unfinished_.empty() && multibyte_)
    return SourceFormat{SourceEncoding::Utf8, 0};
  return format_;
}

bool FormatDetector::sawNonAscii() const {
  const auto notAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  return nonAscii_ || std::any_of(start_.begin(), start_.end(), notAscii);
}

std::optional<SourceFormat> FormatDetector::guess() const {
  if (notText_) return std::nullopt;
  if (phase_ == Phase::Other && format_.bomLength == 0 && utf8Valid_ && multibyte_)
    return SourceFormat{SourceEncoding::Utf8, 0};
  return format_;
}

std::optional<SourceFormat> DetectSourceFormat(std::string_view bytes) {
  FormatDetector detector;
  detector.feed(bytes);
  return detector.finish();
}

void DecodeSource(SourceEncoding encoding, std::string_view bytes, std::u16string& out) {
  const std::size_t from = out.size();
  switch (encoding) {
    case SourceEncoding::Utf8:
      DecodeUtf8(bytes, out);
      break;
    case SourceEncoding::Gb18030:
      DecodeGb18030(bytes, out);
      break;
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE:
      decodeUtf16(bytes, encoding, out);
      break;
  }
  normaliseBreaks(out, from);
}

LineCharacters::LineCharacters(SourceEncoding encoding, std::vector<std::size_t> wanted)
    : encoding_(encoding), wanted_(std::move(wanted)) {
  while (starts_.size() < wanted_.size() && wanted_[starts_.size()] <= 1) starts_.push_back(0);
}

void LineCharacters::lineBegins() {
  ++line_;
  while (starts_.size() < wanted_.size() && wanted_[starts_.size()] <= line_) starts_.push_back(characters_);
}

void LineCharacters::feed(std::string_view bytes) {
  if (starts_.size() == wanted_.size()) return;
  decoded_.clear();
  switch (encoding_) {
    case SourceEncoding::Utf8: DecodeUtf8(bytes, decoded_); break;
    case SourceEncoding::Gb18030: DecodeGb18030(bytes, decoded_); break;
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE: decodeUtf16(bytes, encoding_, decoded_); break;
  }
  for (std::size_t i = 0; i < decoded_.size(); ++i) {
    const char16_t u = decoded_[i];
    if (crLast_ && u == u'\n') {  // the LF of a CR LF: the line begins after it
      crLast_ = false;
      ++characters_;
      for (std::size_t k = starts_.size(); k > 0 && wanted_[k - 1] == line_; --k) starts_[k - 1] = characters_;
      continue;
    }
    crLast_ = u == u'\r';
    if (IsLowSurrogate(u) && i > 0 && IsHighSurrogate(decoded_[i - 1])) continue;  // one character with its pair
    ++characters_;
    if (crLast_ || IsLineBreak(u)) lineBegins();
  }
}

std::vector<std::size_t> LineCharacters::starts() const {
  std::vector<std::size_t> starts = starts_;
  starts.resize(wanted_.size(), characters_);
  return starts;
}

std::size_t SliceEnd(SourceEncoding encoding, std::string_view bytes, std::size_t begin,
                     std::size_t wanted) {
  if (bytes.size() - begin <= wanted) return bytes.size();
  wanted = std::max<std::size_t>(wanted, 1);  // a slice holds a byte at least
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (encoding == SourceEncoding::Utf16LE || encoding == SourceEncoding::Utf16BE) {
    // After a whole unit that is neither a CR nor the first half of a pair.
    for (std::size_t cut = begin + wanted + wanted % 2; cut + 1 < bytes.size(); cut += 2) {
      const char16_t before = utf16Unit(bytes, cut - 2, encoding);
      if (before != u'\r' && !IsHighSurrogate(before)) return cut;
    }
    return bytes.size();
  }
  for (std::size_t cut = begin + wanted; cut < bytes.size(); ++cut) {
    if (byte(cut - 1) == '\r') continue;
    // UTF-8: before any byte that continues no sequence. GB18030: after an
    // ASCII character that stands alone, which ends the run of sequences
    // before it.
    const bool safe = encoding == SourceEncoding::Utf8 ? (byte(cut) & 0xC0) != 0x80 : gbStandsAlone(bytes, cut - 1);
    if (safe) return cut;
  }
  return bytes.size();
}

std::optional<std::u16string> DecodeSourceText(std::string_view bytes) {
  const std::optional<SourceFormat> format = DetectSourceFormat(bytes);
  if (!format) return std::nullopt;
  std::u16string text;
  DecodeSource(format->encoding, bytes.substr(format->bomLength), text);
  return text;
}
