#include "gb18030_table.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "characters.h"

namespace {

// Each page is converted in one call with a line feed after every character
// or sequence. A line feed is never part of a multi-byte GB18030 sequence, and
// iconv, where it meets bytes it cannot take, writes U+FFFD and goes on at the
// next byte: so the output splits at its line feeds into exactly one piece
// for each input, whatever iconv made of it.
template <typename Char>
std::vector<std::basic_string_view<Char>> piecesBetween(std::basic_string_view<Char> text) {
  std::vector<std::basic_string_view<Char>> pieces;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == Char('\n')) {
      pieces.push_back(text.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  return pieces;
}

// Converts all of input with iconv as the conversions do, with room for the
// largest output.
std::string convert(IconvConverter& converter, std::string_view input, std::size_t step,
                    std::string_view replacement, std::size_t largestOutput) {
  std::string out(largestOutput, '\0');
  char* target = out.data();
  std::size_t targetLeft = out.size();
  converter.convertAll(input, step, replacement, target, targetLeft);
  out.resize(out.size() - targetLeft);
  return out;
}

std::string_view bytesOf(std::u16string_view units) {
  return {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)};
}

// The GB18030 bytes of one character as a table entry, when they are one
// sequence by shape; else 0.
std::uint32_t entryOf(std::string_view piece) {
  if (piece.empty() || piece.size() == 3 || piece.size() > 4) return 0;
  if (Gb18030SequenceLength(piece, 0) != piece.size()) return 0;
  if (piece.size() == 1 && static_cast<unsigned char>(piece[0]) >= 0x80) return 0;
  if (piece.size() == 1 && piece[0] == '\0') return 0;
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, piece.data(), piece.size());
  return bytes;
}

}  // namespace

const Gb18030Table& Gb18030Table::instance() {
  static const Gb18030Table table;
  return table;
}

Gb18030Table::Gb18030Table() : toGb_("GB18030", "UTF-16LE"), fromGb_("UTF-16LE", "GB18030") {
  if (!toGb_.isOpen() || !fromGb_.isOpen()) throw std::runtime_error("iconv cannot convert GB18030");
}

void Gb18030Table::fillLocked(std::atomic<bool>& ready, void (Gb18030Table::*fill)(std::size_t) const,
                              std::size_t page) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (ready.load(std::memory_order_relaxed)) return;
  (this->*fill)(page);
  ready.store(true, std::memory_order_release);
}

void Gb18030Table::fillEncodePage(std::size_t page) const {
  std::u16string input;
  std::vector<char16_t> characters;
  for (std::size_t c = page << 8; c < (page + 1) << 8; ++c) {
    if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF)) continue;
    characters.push_back(static_cast<char16_t>(c));
    input.push_back(static_cast<char16_t>(c));
    input.push_back(u'\n');
  }
  if (characters.empty()) return;
  const std::string out = convert(toGb_, bytesOf(input), sizeof(char16_t), kGb18030Replacement, input.size() * 4);
  const auto pieces = piecesBetween(std::string_view(out));
  // Should iconv ever write other than one piece per character, the page
  // stays empty and every character of it goes through iconv.
  if (pieces.size() != characters.size()) return;
  for (std::size_t k = 0; k < characters.size(); ++k) encodings_[characters[k]] = entryOf(pieces[k]);
}

void Gb18030Table::fillTwoBytePage(std::size_t page) const {
  std::string sequences;
  for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
    if (trail == 0x7F) continue;
    sequences.push_back(static_cast<char>(0x81 + page));
    sequences.push_back(static_cast<char>(trail));
  }
  std::vector<Decoding> decodings(sequences.size() / 2);
  fillDecodings(sequences, 2, decodings.data());
  std::size_t k = 0;
  for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
    if (trail != 0x7F) twoBytes_[page * kTwoBytePage + (trail - 0x40)] = decodings[k++];
}

void Gb18030Table::fillFourBytePage(std::size_t page) const {
  std::string sequences;
  for (unsigned fourth = 0x30; fourth <= 0x39; ++fourth) {
    sequences.push_back(static_cast<char>(0x81 + page / 126 / 10));
    sequences.push_back(static_cast<char>(0x30 + page / 126 % 10));
    sequences.push_back(static_cast<char>(0x81 + page % 126));
    sequences.push_back(static_cast<char>(fourth));
  }
  fillDecodings(sequences, 4, fourBytes_.data() + page * kFourBytePage);
}

// Each byte converted alone, exactly as a run of one byte is.
void Gb18030Table::fillAlone(std::size_t) const {
  for (std::size_t b = 0x80; b <= 0xFF; ++b) {
    const std::string decoded =
        convert(fromGb_, std::string(1, static_cast<char>(b)), 1, kUtf16LeReplacement, 2 * sizeof(char16_t));
    if (decoded.size() != sizeof(char16_t)) continue;
    char16_t unit;
    std::memcpy(&unit, decoded.data(), sizeof unit);
    if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) alone_[b - 0x80] = unit;
  }
}

// Decodes each sequence on its own, then encodes each unit it gave back on its
// own: a sequence passes when it comes back as it was.
void Gb18030Table::fillDecodings(std::string_view sequences, std::size_t length, Decoding* out) const {
  const std::size_t count = sequences.size() / length;
  std::string input;
  for (std::size_t k = 0; k < count; ++k) input.append(sequences.substr(k * length, length)).push_back('\n');
  const std::string decoded =
      convert(fromGb_, input, 1, kUtf16LeReplacement, input.size() * sizeof(char16_t));
  const auto units = piecesBetween(
      std::u16string_view(reinterpret_cast<const char16_t*>(decoded.data()), decoded.size() / sizeof(char16_t)));
  if (units.size() != count) return;

  std::u16string candidates;
  std::vector<std::size_t> which;
  for (std::size_t k = 0; k < count; ++k) {
    if (units[k].size() != 1 || units[k][0] == 0 || IsHighSurrogate(units[k][0]) || IsLowSurrogate(units[k][0]))
      continue;
    const char16_t unit = units[k][0];
    out[k] = {unit, false};
    if (unit < 0x80 || IsLineBreak(unit)) continue;
    candidates.push_back(unit);
    candidates.push_back(u'\n');
    which.push_back(k);
  }
  const std::string encoded =
      convert(toGb_, bytesOf(candidates), sizeof(char16_t), kGb18030Replacement, candidates.size() * 4);
  const auto back = piecesBetween(std::string_view(encoded));
  if (back.size() != which.size()) return;
  for (std::size_t c = 0; c < which.size(); ++c) {
    const std::size_t k = which[c];
    out[k].passes = back[c] == sequences.substr(k * length, length);
  }
}
