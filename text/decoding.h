#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Decoding a source file's bytes.
//
// A byte-order mark names UTF-8 or UTF-16 (LE or BE); without one, bytes that
// are valid UTF-8 and hold a multi-byte sequence are UTF-8, and all else is
// GB18030 (the superset of GBK). CR LF, a lone CR and a lone LF each end a
// line.

enum class SourceEncoding : std::uint8_t { Utf8, Utf16LE, Utf16BE, Gb18030 };

struct SourceFormat {
  SourceEncoding encoding;
  std::size_t bomLength;  // bytes of the byte-order mark at the start, 0 if none
};

// Tells the format of a source from its bytes fed in pieces of any size, as
// the rule above tells it from all of them at once: a byte-order mark, else
// UTF-8 when every byte fed is valid UTF-8 with a multi-byte sequence among
// them, else GB18030. Bytes are no text when they hold a NUL byte outside
// UTF-16, or a NUL character inside it.
//   feed("\xE4\xB8"), feed("\xAD"), finish()  ->  {Utf8, 0}
//   feed("\xFF\xFEa"), feed("\0"), finish()    ->  {Utf16LE, 2}
class FormatDetector {
 public:
  // Looks at the next bytes; false once they are known to be no text, after
  // which more bytes change nothing.
  bool feed(std::string_view bytes);
  // The format of all the bytes fed, or std::nullopt when they are no text.
  std::optional<SourceFormat> finish();
  // The format the bytes fed so far have, were they all: what may be built on
  // before the rest is seen, for finish() to confirm; std::nullopt once they
  // are known to be no text.
  std::optional<SourceFormat> guess() const;
  // True once a byte fed after the byte-order mark was not ASCII (or may
  // have been, while the mark is not yet told).
  bool sawNonAscii() const;
  // True when the bytes fed so far settle the format, whatever follows, but
  // for a byte that shows they are no text: they have a byte-order mark, or
  // are no UTF-8.
  bool settled() const { return format_.bomLength != 0 || !utf8Valid_; }

 private:
  enum class Phase : std::uint8_t { Start, Utf16, Other };
  void feedBody(std::string_view bytes);
  void checkUtf8(std::string_view bytes);

  Phase phase_ = Phase::Start;
  std::string start_;  // the first bytes, until the byte-order mark is told
  SourceFormat format_{SourceEncoding::Gb18030, 0};
  bool notText_ = false;
  bool oddByte_ = false;      // UTF-16: a unit's first byte came last
  char firstHalf_ = 0;        // and this was it
  bool utf8Valid_ = true;     // every sequence so far is valid UTF-8
  bool multibyte_ = false;    // and one of them is longer than a byte
  bool nonAscii_ = false;     // a byte fed was not ASCII
  std::string unfinished_;    // a UTF-8 sequence that the bytes fed last cut off
};

// The format of a file's bytes, or std::nullopt when they are not text: what a
// FormatDetector fed all of them says.
std::optional<SourceFormat> DetectSourceFormat(std::string_view bytes);

// Appends the decoding of bytes (the byte-order mark left off) to out, every
// CR LF, lone CR and lone LF as one '\n'. A cut between two calls must not
// fall inside a character or between the CR and LF of a break: SliceEnd finds
// such cuts.
void DecodeSource(SourceEncoding encoding, std::string_view bytes, std::u16string& out);

// Counts the characters of a source as its file holds them, to find where
// some of its lines begin: every character one (a pair of UTF-16 surrogates
// one, an undecodable sequence one), and each line break as many as it takes
// there: CR LF two, a lone CR or LF, U+2028 or U+2029 one. Its lines are
// those of the analysed text. Fed the bytes after the byte-order mark, in
// slices cut by SliceEnd.
//   lines {2, 3}, feed("ab\r\n中\ny")  ->  starts() == {4, 6}
class LineCharacters {
 public:
  // wanted: 1-based line numbers, none smaller than the one before it.
  LineCharacters(SourceEncoding encoding, std::vector<std::size_t> wanted);
  void feed(std::string_view bytes);
  // The characters before the first one of each wanted line; a line past
  // the end starts at the end.
  std::vector<std::size_t> starts() const;

 private:
  void lineBegins();
  SourceEncoding encoding_;
  std::vector<std::size_t> wanted_;
  std::vector<std::size_t> starts_;
  std::u16string decoded_;
  std::size_t line_ = 1;
  std::size_t characters_ = 0;
  bool crLast_ = false;  // the character before was a CR
};

// Where to end a slice of bytes that begins at `begin`: a cut after about
// `wanted` bytes (one at least) that DecodeSource may take apart, or
// bytes.size().
std::size_t SliceEnd(SourceEncoding encoding, std::string_view bytes, std::size_t begin,
                     std::size_t wanted);

// The whole decoded text of a file, line breaks as '\n'; std::nullopt when the
// bytes are not text.
std::optional<std::u16string> DecodeSourceText(std::string_view bytes);
