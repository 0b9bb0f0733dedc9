#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding.h"

// The analysed text that the scans read: a source's lines in GB18030, each
// followed by CR LF.

// Maps byte offsets of an analysed text back to the UTF-16 text it was built
// from. A GB18030 character takes 1, 2 or 4 bytes and 1 or 2 units; a line
// break takes 2 bytes (CR LF) and 1 unit.
class PositionMap {
 public:
  struct Units {
    std::size_t begin;
    std::size_t length;
  };
  // The units of the character that holds the byte at `offset`. Both bytes of
  // a line break map to its one unit; a break added after a last line without
  // one maps to the unit just past the text.
  Units unitsOf(std::size_t offset) const;

  // The units of the characters that hold bytes [start, start + length),
  // length one at least, as [begin, end).
  //   text "a中b" from u"a中b":  span(1, 3) -> {1, 3}    span(2, 1) -> {1, 2}
  struct Span {
    std::size_t begin;
    std::size_t end;
  };
  Span span(std::size_t start, std::size_t length) const;

  // The same lookups for offsets that come mostly in order, as a scan's
  // lines and marks do: each goes on from where the one before ended, and
  // takes a step or two where a search of the whole map takes twenty. An
  // offset before the last one is searched for from the start.
  class Reader {
   public:
    explicit Reader(const PositionMap& map) : map_(map) {}
    Units unitsOf(std::size_t offset);
    Span span(std::size_t start, std::size_t length) {
      const Units first = unitsOf(start);
      const Units last = unitsOf(start + length - 1);
      return {first.begin, last.begin + last.length};
    }

   private:
    const PositionMap& map_;
    std::size_t after_ = 0;  // the first run past the last offset looked up
  };

 private:
  friend class AnalysedTextBuilder;
  // A run of `count` characters that each take `bytes` bytes and `units`
  // units. Runs are kept only where bytes and units differ; between them every
  // byte is one ASCII character and one unit.
  struct Run {
    std::size_t byteStart;
    std::size_t unitStart;
    std::uint32_t count;  // a longer run goes on in the next
    std::uint8_t bytes;
    std::uint8_t units;
  };
  void add(std::size_t byteStart, std::size_t unitStart, std::uint8_t bytes, std::uint8_t units);
  // The units of the character at `offset`, given the first run past it.
  Units unitsBefore(std::size_t after, std::size_t offset) const;
  std::vector<Run> runs_;
};

// Builds an analysed text from UTF-16 text given in pieces. '\n', U+2028 and
// U+2029 end a line; every line, the last one too, is followed by CR LF; the
// empty remainder after a final break is not a line.
//   "ab\ncd"  -> "ab\r\ncd\r\n"     "ab\n" -> "ab\r\n"     "" -> ""
class AnalysedTextBuilder {
 public:
  // When map is given, it learns where each byte came from.
  explicit AnalysedTextBuilder(PositionMap* map = nullptr) : map_(map) {}
  // Room for a text of `bytes` bytes, made at once (large room in huge
  // pages where the system has them).
  void reserve(std::size_t bytes);
  void append(std::u16string_view text);

  // Appends a slice of a source file's bytes (the byte-order mark left off)
  // that SliceEnd cut, exactly as DecodeSource into UTF-16 then append()
  // would, but for the most part without UTF-16: ASCII and the GB18030
  // sequences that come back unchanged are copied as they stand, UTF-8 is
  // encoded character by character. A builder with a position map, whose
  // positions count UTF-16 units, takes the slice through UTF-16.
  //   (Gb18030, "a\rb\xD6\xD0\n")   -> "a\r\nb\xD6\xD0\r\n"
  //   (Utf8, "\xE4\xB8\xAD\xE2\x80\xA8") -> "\xD6\xD0\r\n"   (U+2028 ends the line)
  void appendSource(SourceEncoding encoding, std::string_view bytes);

  std::string finish();

  // For a reader that hands the text on in pieces, without a map: the text
  // built so far; and its first `count` bytes handed on into `piece` (whose
  // old content goes, its memory kept for the text), without copying them.
  std::string_view text() const { return text_; }
  void handOn(std::size_t count, std::string& piece) {
    piece.swap(text_);
    text_.assign(std::string_view(piece).substr(count));
    piece.resize(count);
  }

 private:
  void appendOther(std::u16string_view run);
  void appendGb18030Source(std::string_view bytes);
  void appendUtf8Source(std::string_view bytes);
  std::string text_;
  PositionMap* map_;
  std::size_t units_ = 0;  // units taken so far
  bool lineOpen_ = false;  // characters taken since the last break
};

// The analysed text of a file, built slice by slice so that little more than
// the file and the text is held at once; std::nullopt when it is not text.
std::optional<std::string> AnalysedTextOfSource(std::string_view bytes);

// True when the analysed text holds no characters but line breaks: the source
// is empty, one empty line or several.
bool HoldsOnlyLineBreaks(std::string_view analysedText);
