// A source file read with its format told before the text is built, and
// read once with the format told as the bytes are read: the same text, or
// the same refusal (a late one hands on only the start of the text of the
// bytes before the NUL). The first byte of the input chooses how much plain
// ASCII comes before the rest, so that what settles the format falls in a
// later read of the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "source_reader.h"

namespace {

struct Read {
  Failure failure = Failure::None;
  std::string text;
  SourceEncoding encoding = SourceEncoding::Gb18030;
};

Read readWhole(const std::string& path, SourceReader::Telling telling) {
  SourceReader reader;
  Read read;
  read.failure = reader.open(path, std::uint64_t{1} << 30, telling);
  if (read.failure != Failure::None) return read;
  for (std::string_view piece = reader.next(); !piece.empty(); piece = reader.next()) read.text += piece;
  read.failure = reader.failure();
  read.encoding = reader.encoding();
  return read;
}

void write(const std::string& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr);
  check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  check(std::fclose(file) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string path = "/tmp/fuzz-source-reader-" + std::to_string(::getpid());
  std::string bytes;
  const std::size_t plain = static_cast<std::size_t>(data[0] % 48) * (std::size_t{16} << 10);
  while (bytes.size() < plain) bytes += "x := y; { z }\n";
  bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  write(path, bytes);
  const Read before = readWhole(path, SourceReader::Telling::Before);
  const Read once = readWhole(path, SourceReader::Telling::AsRead);
  check(once.failure == before.failure);
  if (before.failure == Failure::None) {
    check(once.text == before.text);
    check(once.encoding == before.encoding);
  } else if (before.failure == Failure::NotText) {
    write(path, std::string_view(bytes).substr(0, bytes.find('\0')));
    const Read good = readWhole(path, SourceReader::Telling::Before);
    check(good.text.starts_with(once.text));
  }
  ::unlink(path.c_str());
  return 0;
}
