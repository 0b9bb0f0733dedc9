/*
 * Turns source bytes into the analysed text by decoding them slice by slice to UTF-16, then
 * writing them back as GB18030 with every line break as CR LF and an unended last line closed.
 * AnalysedTextBuilder does the writing. When it has a PositionMap, it records each character whose
 * byte length differs from its UTF-16 length, so that PositionMap::unitsOf can turn a byte offset
 * back into a unit offset.
 */
#include "analysed_text.h"

#include <algorithm>

#include "decoding.h"
#include "encoding.h"

namespace {

// Slices of 1 MiB keep the UTF-16 buffer small whatever the source size; SliceEnd may stretch a
// slice so that nothing is split.
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

}  // namespace

void PositionMap::add(std::size_t byteStart, std::size_t unitStart, std::uint8_t bytes,
                      std::uint8_t units) {
  if (!runs_.empty()) {
    Run& last = runs_.back();
    // A character joins the last run only if it continues that run exactly: with a run of CR LFs
    // at byte 10, unit 8, count 1, add(12, 9, 2, 1) makes its count 2.
    if (last.bytes == bytes && last.units == units && last.byteStart + last.count * bytes == byteStart &&
        last.unitStart + last.count * units == unitStart) {
      ++last.count;
      return;
    }
  }
  runs_.push_back({byteStart, unitStart, 1, bytes, units});
}

PositionMap::Units PositionMap::unitsOf(std::size_t offset) const {
  // Finds the last run starting at or before offset; past a run's end, bytes count one per unit.
  // For a run {byte 10, unit 8, count 3, 2 bytes, 1 unit}, offset 13 gives unit 9 with width 1,
  // and offset 20 gives 8 + 3 + 4 = 15.
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                      [](std::size_t o, const Run& run) { return o < run.byteStart; });
  if (after == runs_.begin()) return {offset, 1};
  const Run& run = *(after - 1);
  const std::size_t byteEnd = run.byteStart + run.count * run.bytes;
  if (offset < byteEnd) return {run.unitStart + (offset - run.byteStart) / run.bytes * run.units, run.units};
  return {run.unitStart + run.count * run.units + (offset - byteEnd), 1};
}

void AnalysedTextBuilder::append(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t asciiStart = i;
    while (i < text.size() && text[i] < 0x80 && text[i] != u'\n') ++i;
    if (i > asciiStart) {
      const std::size_t base = text_.size();
      text_.resize(base + (i - asciiStart));
      for (std::size_t k = asciiStart; k < i; ++k) text_[base + (k - asciiStart)] = static_cast<char>(text[k]);
      units_ += i - asciiStart;
      lineOpen_ = true;
    }
    if (i == text.size()) break;
    if (IsLineBreak(text[i])) {
      // A break is one unit but two bytes, so the map must record it.
      if (map_) map_->add(text_.size(), units_, 2, 1);
      text_ += "\r\n";
      ++units_;
      ++i;
      lineOpen_ = false;
      continue;
    }
    const std::size_t otherStart = i;
    while (i < text.size() && text[i] >= 0x80 && !IsLineBreak(text[i])) ++i;
    appendOther(text.substr(otherStart, i - otherStart));
  }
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
      // Characters of one byte and one unit get no entry, since unitsOf counts them one for one
      // after a run.
      if (bytes != 1 || units != 1) map_->add(byte, units_ + unit, bytes, units);
      byte += bytes;
      unit += units;
    }
  }
  units_ += run.size();
  lineOpen_ = true;
}

std::string AnalysedTextBuilder::finish() {
  if (lineOpen_) {
    // Closes an unended last line, so that text with content ends with CR LF.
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
  // Leaves room for each source byte, one more for each LF that grows to CR LF, and a final CR LF.
  builder.reserve(body.size() + static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) + 2);
  std::u16string slice;
  for (std::size_t begin = 0; begin < body.size();) {
    const std::size_t end = SliceEnd(format->encoding, body, begin, kSliceBytes);
    slice.clear();
    DecodeSource(format->encoding, body.substr(begin, end - begin), slice);
    builder.append(slice);
    begin = end;
  }
  return builder.finish();
}

bool HoldsOnlyLineBreaks(std::string_view analysedText) {
  // Also true for an empty text.
  return analysedText.find_first_not_of("\r\n") == std::string_view::npos;
}
