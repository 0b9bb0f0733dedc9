/*
 * Gives one interface for reading a source's bytes twice, whether it is a named file or standard
 * input. The constructor picks the descriptor: a named file through InputFile, standard input read
 * in place when it is a regular file, else standard input copied into an unnamed temporary file as
 * read() passes over it. rewind() then moves reading onto the copy, so seek() and a second pass
 * never need the pipe again. fail() records only the first failure, and every later call returns
 * -1 or false.
 */
#include "byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string describe(int error) { return std::strerror(error); }

// An unnamed file in the temporary folder, gone when it is closed; -1 when
// none can be made.
int unnamedTemporaryFile() {
  // An unset or empty TMPDIR falls back to /tmp.
  const char* folder = std::getenv("TMPDIR");
  const std::string base = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  int fd = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Where O_TMPFILE is refused, a named file is made and unlinked at once, so it still vanishes
  // when closed.
  std::string pattern = base + "/.stdin.XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

bool writeAll(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, bytes, n);
    if (written < 0) {
      // A write interrupted by a signal is retried. Any other error returns false with errno still
      // set for the caller's message.
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

ByteSource::ByteSource(const std::string& path, std::uint64_t maxBytes) : maxBytes_(maxBytes) {
  if (path != "-") {
    file_ = std::make_unique<InputFile>(path, maxBytes);
    if (!file_->isOpen()) {
      failure_ = Failure::CannotOpen;
      cause_ = file_->cause();
      return;
    }
    fd_ = file_->fd();
    size_ = file_->size();
    return;
  }
  // Standard input that is a regular file is read as one, from where it stands.
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    // Only the bytes from the current position count: st_size 1000 at offset 200 gives size_ 800.
    if (at >= 0 && status.st_size >= at) {
      start_ = at;
      size_ = static_cast<std::uint64_t>(status.st_size - at);
      if (size_ > maxBytes) {
        fail(Failure::CannotOpen, describe(EFBIG));
        return;
      }
      fd_ = STDIN_FILENO;
      return;
    }
  }
  // A pipe or terminal cannot be reread, so its bytes are kept in a copy.
  copy_ = unnamedTemporaryFile();
  if (copy_ < 0) {
    fail(Failure::CannotOpen, describe(errno));
    return;
  }
  fd_ = STDIN_FILENO;
}

ByteSource::~ByteSource() {
  if (copy_ >= 0) ::close(copy_);
}

ssize_t ByteSource::fail(Failure failure, std::string cause) {
  if (failure_ == Failure::None) {
    failure_ = failure;
    cause_ = std::move(cause);
  }
  return -1;
}

ssize_t ByteSource::read(char* into, std::size_t n) {
  if (failure_ != Failure::None) return -1;
  while (true) {
    const ssize_t count = ::read(fd_, into, n);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(Failure::CannotRead, describe(errno));
    // Passes counts straight through for named files, for regular standard input, for reads from
    // the copy after rewind(), and at the end of input.
    if (copy_ < 0 || fd_ != STDIN_FILENO || count == 0) return count;
    // Standard input the first time: kept, and held to the limit as it comes.
    size_ += static_cast<std::uint64_t>(count);
    // The limit is checked after adding: with maxBytes 100, reads of 60 and 60 fail on the second,
    // whose bytes are never copied.
    if (size_ > maxBytes_) return fail(Failure::CannotOpen, describe(EFBIG));
    if (!writeAll(copy_, into, static_cast<std::size_t>(count)))
      return fail(Failure::CannotRead, describe(errno));
    return count;
  }
}

ssize_t ByteSource::peek(char* into, std::size_t n) {
  if (failure_ != Failure::None || !file_) return -1;
  std::size_t got = 0;
  while (got < n) {
    // pread leaves the descriptor's offset where read() left it.
    const ssize_t count = ::pread(fd_, into + got, n - got, start_ + static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(Failure::CannotRead, describe(errno));
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return static_cast<ssize_t>(got);
}

bool ByteSource::seek(std::uint64_t offset) {
  if (failure_ != Failure::None) return false;
  // The copy holds only the bytes from standard input's starting point on, so its offsets start at
  // 0.
  const off_t at = (fd_ == copy_ ? 0 : start_) + static_cast<off_t>(offset);
  if (::lseek(fd_, at, SEEK_SET) == at) return true;
  fail(Failure::CannotRead, describe(errno));
  return false;
}

bool ByteSource::rewind() {
  if (failure_ != Failure::None) return false;
  if (copy_ >= 0) fd_ = copy_;
  const off_t start = fd_ == copy_ ? 0 : start_;
  if (::lseek(fd_, start, SEEK_SET) == start) return true;
  fail(Failure::CannotRead, describe(errno));
  return false;
}
