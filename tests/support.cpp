/*
 * Helpers for the tests: GB18030 conversions, pictures of marks, PieceList splitting text after
 * chosen line feeds, whole-file reads and writes, and a temporary directory deleted with its
 * contents. RunProgram runs a program with pipes on its three standard streams. It reports the
 * exit status, both outputs and the peak resident size.
 */
#include "support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "encoding.h"

std::string Gbk(std::string_view utf8) { return Utf8ToGb18030(utf8); }

std::u16string DecodedGb18030(std::string_view bytes) {
  std::u16string out;
  DecodeGb18030(bytes, out);
  return out;
}

std::string EncodedGb18030(std::u16string_view text) {
  std::string out;
  EncodeGb18030(text, out);
  return out;
}

std::vector<std::string> Utf8Lines(const LineList& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(Gb18030ToUtf8(lines[i]));
  return out;
}

// Each byte of the text becomes one character: '.' when unmarked, 'n' for navy, 'g' for any other
// colour kind, and 'B' for bold. Trailing dots are cut off. A navy run starting at 2 with length 3
// in a text of 8 bytes gives "..nnn", and an unmarked text gives "".
MarkPictures PicturesOf(const MarkResolver& marks, std::size_t textLength) {
  MarkPictures pictures{std::string(textLength, '.'), std::string(textLength, '.')};
  for (const MarkRun& run : marks.colors())
    pictures.colors.replace(run.start, run.length, run.length, run.kind == MarkKind::Navy ? 'n' : 'g');
  for (const MarkRun& run : marks.bold()) pictures.bold.replace(run.start, run.length, run.length, 'B');
  for (std::string* picture : {&pictures.colors, &pictures.bold}) {
    const std::size_t last = picture->find_last_not_of('.');
    picture->resize(last == std::string::npos ? 0 : last + 1);
  }
  return pictures;
}

// Each cut is the offset of a line feed, and a piece ends just after it, so cuts must be ascending
// and inside the text. Whatever follows the last cut becomes one more piece. A cut at the very
// last byte adds no empty piece.
PieceList::PieceList(std::string_view text, const std::vector<std::size_t>& cuts) {
  std::size_t begin = 0;
  for (const std::size_t lineFeed : cuts) {
    pieces_.push_back(text.substr(begin, lineFeed + 1 - begin));
    begin = lineFeed + 1;
  }
  if (begin < text.size()) pieces_.push_back(text.substr(begin));
}

// An empty view means the pieces are used up. The views point into the text given to the
// constructor, which must outlive the list.
std::string_view PieceList::next() { return next_ < pieces_.size() ? pieces_[next_++] : std::string_view(); }

// Only a line feed that follows a CR is listed, so lone LFs are not; the offsets suit PieceList's
// cuts.
std::vector<std::size_t> LineEndsOf(std::string_view text) {
  std::vector<std::size_t> lineFeeds;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] == '\n' && text[i - 1] == '\r') lineFeeds.push_back(i);
  return lineFeeds;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "analyzers-test-XXXXXX").string();
  // mkdtemp fills in the X's in place. If no directory can be made, the whole test process aborts.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Reads until end of file or a read error, then closes the descriptor.
std::string drain(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

}  // namespace

RunResult RunProgram(const std::string& program, std::vector<std::string> args, const std::string& input,
                     std::optional<std::uint64_t> fileSizeLimit) {
  int in[2], out[2], err[2];
  // If a pipe cannot be made, the program is not run and a default RunResult comes back.
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  // In the child, all six original descriptors are closed after dup2. Otherwise the child would
  // hold the write end of its own stdin and never see end of file.
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // RLIMIT_FSIZE caps how many bytes the child may write to any one file.
    if (fileSizeLimit) {
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // A program that stops reading early must not kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // Input is written on one thread and stderr is drained on another while stdout is read here. A
  // child blocked on one full pipe therefore cannot stall the others.
  std::thread feeder([&] {
    std::string_view rest = input;
    while (!rest.empty()) {
      const ssize_t n = ::write(in[1], rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(in[1]);
  });
  RunResult result;
  std::thread errReader([&] { result.err = drain(err[0]); });
  result.out = drain(out[0]);
  errReader.join();
  feeder.join();
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  // -1 stands for a child that did not exit normally, for example one killed by a signal. Exit
  // code 127 means execv itself failed.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.peakKilobytes = usage.ru_maxrss;
  return result;
}
