#include <gtest/gtest.h>

#include <string>

#include "source_reader.h"
#include "support.h"

namespace {

constexpr std::uint64_t kLimit = std::uint64_t{1} << 30;

struct Read {
  Failure opened = Failure::None;
  std::string text;
  Failure failure = Failure::None;
  SourceEncoding encoding = SourceEncoding::Gb18030;
};

Read readWhole(const std::string& path, SourceReader::Telling telling) {
  SourceReader reader;
  Read read;
  read.opened = reader.open(path, kLimit, telling);
  if (read.opened != Failure::None) return read;
  for (std::string_view piece = reader.next(); !piece.empty(); piece = reader.next()) read.text += piece;
  read.failure = reader.failure();
  read.encoding = reader.encoding();
  return read;
}

// A source's bytes read once, their format told as they are read, make the
// text that telling the format first makes, or fail as it does: at the start,
// on the first bytes, or after pieces were handed on. The sources are larger
// than a read (a quarter of a megabyte) where the format is settled only
// further on, and the largest are built a piece ahead of the reader.
TEST(SourceReader, TellingTheFormatAsTheBytesAreReadChangesNothing) {
  const std::string ascii = "if (a = b) x; /* c */\n";
  const auto repeated = [](const std::string& unit, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += unit;
    return out;
  };
  const std::size_t kFar = 600 << 10;  // past two reads
  const struct {
    const char* name;
    std::string bytes;
    Failure failure;  // at the end
    SourceEncoding encoding;
  } cases[] = {
      {"ASCII", repeated(ascii, kFar), Failure::None, SourceEncoding::Gb18030},
      {"GBK from the start", repeated("\xD6\xD0 = 1;\r\n", kFar), Failure::None, SourceEncoding::Gb18030},
      {"GBK far on", repeated(ascii, kFar) + "\xD6\xD0\n", Failure::None, SourceEncoding::Gb18030},
      {"UTF-8 throughout", repeated("\xE4\xB8\xAD = 1;\n", kFar), Failure::None, SourceEncoding::Utf8},
      {"UTF-8, then a GBK character far on", "\xE4\xB8\xAD\n" + repeated(ascii, kFar) + "\xD6\xD0\n",
       Failure::None, SourceEncoding::Gb18030},
      {"UTF-8 far on, then GBK", repeated(ascii, kFar) + "\xE4\xB8\xAD\n" + repeated(ascii, kFar) + "\xD6\xD0\n",
       Failure::None, SourceEncoding::Gb18030},
      {"UTF-8, then GBK, then a NUL far on",
       "\xE4\xB8\xAD\n" + repeated(ascii, kFar) + "\xD6\xD0\n" + repeated(ascii, kFar) + std::string(1, '\0'),
       Failure::NotText, SourceEncoding::Gb18030},
      {"large, UTF-8, then GBK halfway, then more",
       "\xE4\xB8\xAD\n" + repeated(ascii, std::size_t{5} << 20) + "\xD6\xD0\n" +
           repeated(ascii + "\xD6\xD0\n", std::size_t{5} << 20),
       Failure::None, SourceEncoding::Gb18030},
      {"a UTF-8 sequence cut by a read", repeated("a", (256 << 10) - 1) + "\xE4\xB8\xAD\n" + repeated(ascii, kFar),
       Failure::None, SourceEncoding::Utf8},
      {"a UTF-8 mark", "\xEF\xBB\xBF" + repeated("\xE4\xB8\xAD\n", kFar) + "\xFF", Failure::None,
       SourceEncoding::Utf8},
      {"a UTF-16 mark", std::string("\xFF\xFE" "a\0=\0b\0\n\0", 10), Failure::None, SourceEncoding::Utf16LE},
      {"fewer bytes than a mark and rich text take", "a=b", Failure::None, SourceEncoding::Gb18030},
      {"rich text", "{\\rtf1 if (a = b) x;\\par}", Failure::None, SourceEncoding::Utf8},
      {"a NUL at the start", std::string("a\0b=c", 5), Failure::NotText, SourceEncoding::Gb18030},
      {"a NUL far on", repeated(ascii, kFar) + std::string(1, '\0'), Failure::NotText, SourceEncoding::Gb18030},
      {"a NUL far on, then more", repeated(ascii, kFar) + std::string(1, '\0') + repeated(ascii, kFar),
       Failure::NotText, SourceEncoding::Gb18030},
      {"a NUL after UTF-8", repeated("\xE4\xB8\xAD\n", kFar) + std::string(1, '\0'), Failure::NotText,
       SourceEncoding::Gb18030},
      {"large, GBK at its end", repeated(ascii, std::size_t{9} << 20) + "\xD6\xD0\n", Failure::None,
       SourceEncoding::Gb18030},
      {"large, UTF-8 at its end", repeated(ascii, std::size_t{9} << 20) + "\xE4\xB8\xAD\n", Failure::None,
       SourceEncoding::Utf8},
      {"large, a NUL at its end", repeated(ascii, std::size_t{9} << 20) + std::string(1, '\0'), Failure::NotText,
       SourceEncoding::Gb18030},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("source");
    WriteFileBytes(path, c.bytes);
    const Read before = readWhole(path, SourceReader::Telling::Before);
    const Read asRead = readWhole(path, SourceReader::Telling::AsRead);
    const Failure failure = before.opened != Failure::None ? before.opened : before.failure;
    EXPECT_EQ(failure, c.failure);
    if (failure != Failure::None) {
      // Refused, early or late: what was handed on is the start of the text
      // of the bytes before the NUL, told first, and never holds the NUL.
      EXPECT_EQ(asRead.opened != Failure::None ? asRead.opened : asRead.failure, c.failure);
      WriteFileBytes(dir.file("good"), c.bytes.substr(0, c.bytes.find('\0')));
      const std::string good = readWhole(dir.file("good"), SourceReader::Telling::Before).text;
      EXPECT_TRUE(good.starts_with(asRead.text)) << asRead.text.size() << " bytes handed on";
      continue;
    }
    EXPECT_EQ(before.encoding, c.encoding);
    EXPECT_EQ(asRead.failure, Failure::None);
    EXPECT_EQ(asRead.encoding, c.encoding);
    EXPECT_TRUE(asRead.text == before.text) << "read once: " << asRead.text.size() << " bytes, told first "
                                            << before.text.size();
    EXPECT_FALSE(before.text.empty());
  }
}

}  // namespace
