#include "analysed_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "byte_search.h"
#include "decoding.h"
#include "encoding.h"
#include "gb18030_table.h"
#include "pending_output.h"
#include "huge_pages.h"

namespace {

constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

// Where a slice of source stands between lines while it is taken.
struct LineState {
  bool open;     // characters taken since the last break
  bool afterCr;  // the last thing taken was a CR, as a break: a LF right after it is part of that break
};

// A mark in the high bit of each byte of x that is zero, exact up to the
// first such byte.
constexpr std::uint64_t zeroBytes(std::uint64_t x) {
  return (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
}

// Copies the bytes from i on that are ASCII but CR and LF, eight at a time;
// returns where they end.
std::size_t copyPlainAscii(std::string_view bytes, std::size_t i, PendingBytes& out) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t word = LoadWord(bytes.data() + i);
    const std::uint64_t stops =
        (word & 0x8080808080808080u) | zeroBytes(word ^ (kOnes * '\r')) | zeroBytes(word ^ (kOnes * '\n'));
    std::memcpy(out.room(8), &word, 8);  // stored whole; only the plain bytes count
    if (stops != 0) {
      const auto plain = static_cast<std::size_t>(std::countr_zero(stops)) / 8;
      out.advance(plain);
      return i + plain;
    }
    out.advance(8);
  }
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') break;
    out.put(c);
  }
  return i;
}

// Takes ASCII bytes from i on 64 at a time, while they hold no byte that is
// not ASCII and no CR but one followed by a LF: each lone LF becomes CR LF,
// the rest stands. A block's last CR waits for the next block, so that a
// break is never taken in two. Returns where it stopped, at least a block
// before the end.
std::size_t takeAsciiBlocks(std::string_view bytes, std::size_t i, PendingBytes& out, LineState& lines) {
  constexpr std::size_t kBlock = Block64::kSize;
  constexpr std::uint64_t kLastByte = std::uint64_t{1} << (kBlock - 1);
  if (lines.afterCr) return i;  // a LF first would belong to the break before
  const std::size_t start = i;
  while (i + 2 * kBlock <= bytes.size()) {
    const char* from = bytes.data() + i;
    const Block64 block(from);
    const std::uint64_t crs = block.equalTo('\r');
    const std::uint64_t lineFeeds = block.equalTo('\n');
    if ((block.notAscii() | (crs << 1 & ~lineFeeds)) != 0) break;
    const std::size_t taken = (crs & kLastByte) != 0 ? kBlock - 1 : kBlock;
    char* to = out.room(3 * kBlock);
    block.storeTo(to);
    // Each lone LF: CR LF in its place, then the rest of the block once more,
    // a byte further on.
    std::size_t added = 0;
    for (std::uint64_t lone = lineFeeds & ~(crs << 1); lone != 0; lone &= lone - 1) {
      const auto at = static_cast<std::size_t>(std::countr_zero(lone));
      to[at + added] = '\r';
      to[at + added + 1] = '\n';
      Block64(from + at + 1).storeTo(to + at + added + 2);
      ++added;
    }
    out.advance(taken + added);
    i += taken;
  }
  if (i > start) lines = {bytes[i - 1] != '\n', false};
  return i;
}

// Takes the ASCII bytes from i on, up to the first byte that is not ASCII,
// each CR LF, lone CR and lone LF as one break, as DecodeSource then append()
// make them; returns where they end.
std::size_t takeAsciiLines(std::string_view bytes, std::size_t i, PendingBytes& out, LineState& lines) {
  while (true) {
    i = takeAsciiBlocks(bytes, i, out, lines);
    const std::size_t start = i;
    i = copyPlainAscii(bytes, i, out);
    if (i > start) lines = {true, false};
    if (i == bytes.size() || static_cast<unsigned char>(bytes[i]) >= 0x80) return i;
    const bool lineFeed = bytes[i++] == '\n';
    if (lineFeed && lines.afterCr) {
      lines.afterCr = false;
      continue;
    }
    out.put("\r\n", 2);
    lines = {false, !lineFeed};
  }
}

// Passes over the two-byte sequences from i on that stand as they are in an
// analysed text; returns where they end: at a sequence of another shape, or
// one that does not stand.
std::size_t passTwoByteSequences(const Gb18030Table& table, std::string_view bytes, std::size_t i) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  for (; i + 1 < bytes.size(); i += 2) {
    const unsigned char lead = b[i];
    const unsigned char trail = b[i + 1];
    if (lead < 0x81 || lead == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF) break;
    if (!table.twoByte(lead, trail).passes) break;
  }
  return i;
}

// Makes every CR LF and lone CR of decoded text one '\n', as DecodeSource
// does. The text goes on from a piece of the same slice that ended with a CR
// when afterCr, which then learns whether this text does.
void normaliseBreaks(std::u16string& text, bool& afterCr) {
  std::size_t kept = 0;
  for (const char16_t u : text) {
    if (u == u'\n' && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = u == u'\r';
    text[kept++] = afterCr ? u'\n' : u;
  }
  text.resize(kept);
}

// The number of LF bytes: the room the analysed text needs beyond the
// source's size, as a LF alone becomes CR LF. Counted in 32 byte-wide
// counters, each summed before it could pass 255, which the compiler turns
// into vector compares; std::count, with one wide counter, is several times
// slower.
std::size_t countLineFeeds(std::string_view bytes) {
  constexpr std::size_t kLanes = 32;
  constexpr std::size_t kBlock = 255 * kLanes;
  std::size_t total = 0;
  for (std::size_t begin = 0; begin < bytes.size(); begin += kBlock) {
    const std::string_view block = bytes.substr(begin, kBlock);
    std::uint8_t lanes[kLanes] = {};
    std::size_t k = 0;
    for (; k + kLanes <= block.size(); k += kLanes)
      for (std::size_t lane = 0; lane < kLanes; ++lane)
        lanes[lane] = static_cast<std::uint8_t>(lanes[lane] + (block[k + lane] == '\n'));
    for (const std::uint8_t count : lanes) total += count;
    for (; k < block.size(); ++k) total += block[k] == '\n';
  }
  return total;
}

}  // namespace

void PositionMap::add(std::size_t byteStart, std::size_t unitStart, std::uint8_t bytes,
                      std::uint8_t units) {
  if (!runs_.empty()) {
    Run& last = runs_.back();
    const std::size_t count = last.count;
    if (last.bytes == bytes && last.units == units && last.byteStart + count * bytes == byteStart &&
        last.unitStart + count * units == unitStart && count < UINT32_MAX) {
      ++last.count;
      return;
    }
  }
  runs_.push_back({byteStart, unitStart, 1, bytes, units});
}

namespace {

// The first of runs [begin, end) that starts past `offset`.
template <typename Runs>
std::size_t FirstRunPast(const Runs& runs, std::size_t begin, std::size_t end, std::size_t offset) {
  const auto past = std::upper_bound(runs.begin() + static_cast<std::ptrdiff_t>(begin),
                                     runs.begin() + static_cast<std::ptrdiff_t>(end), offset,
                                     [](std::size_t o, const auto& run) { return o < run.byteStart; });
  return static_cast<std::size_t>(past - runs.begin());
}

}  // namespace

PositionMap::Units PositionMap::unitsBefore(std::size_t after, std::size_t offset) const {
  if (after == 0) return {offset, 1};
  const Run& run = runs_[after - 1];
  const std::size_t count = run.count;
  const std::size_t byteEnd = run.byteStart + count * run.bytes;
  if (offset < byteEnd) return {run.unitStart + (offset - run.byteStart) / run.bytes * run.units, run.units};
  return {run.unitStart + count * run.units + (offset - byteEnd), 1};
}

PositionMap::Units PositionMap::unitsOf(std::size_t offset) const { return Reader(*this).unitsOf(offset); }

PositionMap::Span PositionMap::span(std::size_t start, std::size_t length) const {
  return Reader(*this).span(start, length);
}

PositionMap::Units PositionMap::Reader::unitsOf(std::size_t offset) {
  const std::vector<Run>& runs = map_.runs_;
  after_ = std::min(after_, runs.size());  // the map may have been made anew
  if (after_ > 0 && runs[after_ - 1].byteStart > offset) {
    after_ = FirstRunPast(runs, 0, after_, offset);  // back
  } else {
    // Ahead, in steps that double, then a search of the last step.
    std::size_t begin = after_;
    std::size_t step = 1;
    while (begin + step <= runs.size() && runs[begin + step - 1].byteStart <= offset) {
      begin += step;
      step *= 2;
    }
    after_ = FirstRunPast(runs, begin, std::min(begin + step, runs.size()), offset);
  }
  return map_.unitsBefore(after_, offset);
}

void AnalysedTextBuilder::append(std::u16string_view text) {
  PendingBytes out(text_);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t asciiStart = i;
    i = NarrowAscii(text, i, out, true);
    if (i > asciiStart) {
      units_ += i - asciiStart;
      lineOpen_ = true;
    }
    if (i == text.size()) break;
    if (IsLineBreak(text[i])) {
      if (map_) map_->add(out.size(), units_, 2, 1);
      out.put("\r\n", 2);
      ++units_;
      ++i;
      lineOpen_ = false;
      continue;
    }
    const std::size_t otherStart = i;
    while (i < text.size() && text[i] >= 0x80 && !IsLineBreak(text[i])) ++i;
    out.flush();
    appendOther(text.substr(otherStart, i - otherStart));
  }
  out.flush();
}

void AnalysedTextBuilder::appendOther(std::u16string_view run) {
  std::size_t byte = text_.size();
  EncodeGb18030(run, text_);
  if (map_) {
    // Each character's share of the bytes, told by the shape of GB18030.
    for (std::size_t unit = 0; unit < run.size();) {
      const std::uint8_t units =
          IsHighSurrogate(run[unit]) && unit + 1 < run.size() && IsLowSurrogate(run[unit + 1]) ? 2 : 1;
      const auto lead = static_cast<unsigned char>(text_[byte]);
      const auto next = byte + 1 < text_.size() ? static_cast<unsigned char>(text_[byte + 1]) : 0;
      const std::uint8_t bytes = lead < 0x80 ? 1 : (next >= 0x30 && next <= 0x39) ? 4 : 2;
      if (bytes != 1 || units != 1) map_->add(byte, units_ + unit, bytes, units);
      byte += bytes;
      unit += units;
    }
  }
  units_ += run.size();
  lineOpen_ = true;
}

void AnalysedTextBuilder::appendSource(SourceEncoding encoding, std::string_view bytes) {
  // A position map counts UTF-16 units, so with one the source goes through
  // UTF-16; so does UTF-16, which has nothing to gain.
  if (map_ == nullptr && encoding == SourceEncoding::Gb18030) return appendGb18030Source(bytes);
  if (map_ == nullptr && encoding == SourceEncoding::Utf8) return appendUtf8Source(bytes);
  std::u16string text;
  DecodeSource(encoding, bytes, text);
  append(text);
}

void AnalysedTextBuilder::appendGb18030Source(std::string_view bytes) {
  PendingBytes out(text_);
  LineState lines{lineOpen_, false};
  const Gb18030Table* table = nullptr;  // not needed for ASCII
  std::u16string decoded;
  std::size_t i = 0;
  while (true) {
    i = takeAsciiLines(bytes, i, out, lines);
    if (i == bytes.size()) break;
    if (table == nullptr) table = &Gb18030Table::instance();
    // The run of multi-byte sequences that starts here, cut by shape as
    // DecodeGb18030 cuts it. A sequence that decoding then encoding gives
    // back unchanged, and that ends no line, stands as it is. From the first
    // that does not, the rest of the run is decoded as DecodeGb18030 decodes
    // it and appended; when that rest is one byte, which decodes to one
    // character, that character is encoded at once.
    const std::size_t start = i;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) {
      i = passTwoByteSequences(*table, bytes, i);  // GBK's, the most common
      if (i == bytes.size() || static_cast<unsigned char>(bytes[i]) < 0x80) break;
      const std::size_t length = Gb18030SequenceLength(bytes, i);
      if (!table->sequence(bytes.data() + i, length).passes) break;
      i += length;
    }
    if (i > start) {
      out.put(bytes.data() + start, i - start);
      lines = {true, false};
    }
    if (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) {
      const std::size_t end = Gb18030RunEnd(bytes, i);
      if (end == i + 1) {
        const char16_t unit = table->alone(static_cast<unsigned char>(bytes[i]));
        const Gb18030Table::Encoding encoding =
            unit >= 0x80 && !IsLineBreak(unit) ? table->encode(unit) : Gb18030Table::Encoding{0, 0};
        if (encoding.length != 0) {
          std::memcpy(out.room(4), &encoding.bytes, 4);
          out.advance(encoding.length);
          lines = {true, false};
          i = end;
          continue;
        }
      }
      decoded.clear();
      DecodeGb18030(bytes.substr(i, end - i), decoded);
      // Invalid four-byte shapes may hold a CR or LF, whose break may go on
      // in the bytes after the run.
      normaliseBreaks(decoded, lines.afterCr);
      out.flush();
      lineOpen_ = lines.open;
      append(decoded);
      lines.open = lineOpen_;
      i = end;
    }
  }
  out.flush();
  lineOpen_ = lines.open;
}

void AnalysedTextBuilder::appendUtf8Source(std::string_view bytes) {
  PendingBytes out(text_);
  LineState lines{lineOpen_, false};
  const Gb18030Table* table = nullptr;  // not needed for ASCII
  std::size_t i = 0;
  while (true) {
    i = takeAsciiLines(bytes, i, out, lines);
    if (i == bytes.size()) break;
    if (table == nullptr) table = &Gb18030Table::instance();
    // Each sequence decoded as DecodeUtf8 decodes it, an ill-formed one as
    // U+FFFD, then encoded by the table.
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) {
      const Utf8Sequence sequence = Utf8SequenceAt(bytes, i);
      i += sequence.length;
      const char32_t c = sequence.valid ? sequence.codePoint : kReplacementCharacter;
      if (c == U'\u2028' || c == U'\u2029') {
        out.put("\r\n", 2);
        lines = {false, false};
        continue;
      }
      lines = {true, false};
      const Gb18030Table::Encoding encoding =
          c < 0x10000 ? table->encode(static_cast<char16_t>(c)) : Gb18030Table::Encoding{0, 0};
      if (encoding.length != 0) {
        std::memcpy(out.room(4), &encoding.bytes, 4);
        out.advance(encoding.length);
        continue;
      }
      // Beyond the BMP (and whatever the table cannot hold): its units
      // encoded as append() encodes them.
      char16_t units[2] = {static_cast<char16_t>(c), 0};
      std::size_t count = 1;
      if (c >= 0x10000) {
        units[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        count = 2;
      }
      out.flush();
      EncodeGb18030(std::u16string_view(units, count), text_);
    }
  }
  out.flush();
  lineOpen_ = lines.open;
}

void AnalysedTextBuilder::reserve(std::size_t bytes) {
  if (bytes <= text_.capacity()) return;
  text_.reserve(bytes);
  AdviseHugePages(text_.data(), text_.capacity());
}

std::string AnalysedTextBuilder::finish() {
  if (lineOpen_) {
    if (map_) map_->add(text_.size(), units_, 2, 1);
    text_ += "\r\n";
    lineOpen_ = false;
  }
  return std::move(text_);
}

std::optional<std::string> AnalysedTextOfSource(std::string_view bytes) {
  const std::optional<SourceFormat> format = DetectSourceFormat(bytes);
  if (!format) return std::nullopt;
  const std::string_view body = bytes.substr(format->bomLength);
  AnalysedTextBuilder builder;
  builder.reserve(body.size() + countLineFeeds(body) + 2);
  for (std::size_t begin = 0; begin < body.size();) {
    const std::size_t end = SliceEnd(format->encoding, body, begin, kSliceBytes);
    builder.appendSource(format->encoding, body.substr(begin, end - begin));
    begin = end;
  }
  return builder.finish();
}

bool HoldsOnlyLineBreaks(std::string_view analysedText) {
  std::size_t i = 0;
  for (; i + Block64::kSize <= analysedText.size(); i += Block64::kSize) {
    const Block64 block(analysedText.data() + i);
    if ((block.equalTo('\r') | block.equalTo('\n')) != ~std::uint64_t{0}) return false;
  }
  for (; i < analysedText.size(); ++i)
    if (analysedText[i] != '\r' && analysedText[i] != '\n') return false;
  return true;
}
