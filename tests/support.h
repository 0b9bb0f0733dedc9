#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_list.h"
#include "marks.h"

// Helpers for tests that speak of GB18030 text in readable UTF-8.

// UTF-8 text as GB18030 bytes, the form of the analysed text and the report.
std::string Gbk(std::string_view utf8);

// What DecodeGb18030 and EncodeGb18030 make of a whole text at once.
std::u16string DecodedGb18030(std::string_view bytes);
std::string EncodedGb18030(std::u16string_view text);

// GB18030 lines as UTF-8, for comparisons that print readably.
std::vector<std::string> Utf8Lines(const LineList& lines);

// The final mark-up of a text as two pictures, one character per byte:
// colours as '.', 'n' (navy) and 'g' (green); bold as '.' and 'B'. Trailing
// dots are left off, so an unmarked text gives "".
struct MarkPictures {
  std::string colors;
  std::string bold;
};
MarkPictures PicturesOf(const MarkResolver& marks, std::size_t textLength);

// A text in the pieces a scan may be given: cut after the line feeds at
// `cuts` (offsets of the LFs of CR LFs; each piece but the last ends with one).
class PieceList final : public TextPieces {
 public:
  PieceList(std::string_view text, const std::vector<std::size_t>& cuts);
  std::string_view next() override;

 private:
  std::vector<std::string_view> pieces_;
  std::size_t next_ = 0;
};

// The offsets of the LF of every CR LF of a text.
std::vector<std::size_t> LineEndsOf(std::string_view text);

// The whole content of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// What a program did when run by RunProgram.
struct RunResult {
  int status = -1;  // the exit status; -1 when it did not exit
  std::string out;  // what it wrote to standard output
  std::string err;  // and to standard error
  long peakKilobytes = 0;  // its peak resident memory
};

// Runs a program with arguments and standard input, and waits for it. A
// file-size limit, when given, is set on the program alone.
RunResult RunProgram(const std::string& program, std::vector<std::string> args, const std::string& input = "",
                     std::optional<std::uint64_t> fileSizeLimit = std::nullopt);
