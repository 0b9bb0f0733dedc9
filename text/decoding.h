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

// The format of a file's bytes, or std::nullopt when they are not text: a NUL
// byte outside UTF-16, or a NUL character inside it.
std::optional<SourceFormat> DetectSourceFormat(std::string_view bytes);

// Appends the decoding of bytes (the byte-order mark left off) to out, every
// CR LF, lone CR and lone LF as one '\n'. A cut between two calls must not
// fall inside a character or between the CR and LF of a break: SliceEnd finds
// such cuts.
void DecodeSource(SourceEncoding encoding, std::string_view bytes, std::u16string& out);

// Where to end a slice of bytes that begins at `begin`: a cut after about
// `wanted` bytes (one at least) that DecodeSource may take apart, or
// bytes.size().
std::size_t SliceEnd(SourceEncoding encoding, std::string_view bytes, std::size_t begin,
                     std::size_t wanted);

// The whole decoded text of a file, line breaks as '\n'; std::nullopt when the
// bytes are not text.
std::optional<std::u16string> DecodeSourceText(std::string_view bytes);
