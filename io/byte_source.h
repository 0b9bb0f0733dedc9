#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "failure.h"
#include "files.h"

// The bytes of a source, to be read through twice (once to tell their
// format, once to decode them) and never held whole: a regular file, or
// standard input, which is kept in an unnamed temporary file as it is read
// the first time. The size limit holds while standard input is read: more
// is refused at once, whatever follows.
class ByteSource {
 public:
  // Opens path, or standard input for "-", of at most maxBytes.
  ByteSource(const std::string& path, std::uint64_t maxBytes);
  ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // CannotOpen when it could not be opened; CannotOpen or CannotRead after a
  // read failed or went past the limit. cause() says why.
  Failure failure() const { return failure_; }
  const std::string& cause() const { return cause_; }

  // The size as far as it is known: a file's when it was opened; for
  // standard input read the first time, what was read so far.
  std::uint64_t size() const { return size_; }

  // Reads up to n bytes into `into`: their count, 0 at the end, -1 when
  // reading failed (failure() tells).
  ssize_t read(char* into, std::size_t n);

  // Back to the first byte.
  bool rewind();
  // To the byte at `offset` of a source read once already.
  bool seek(std::uint64_t offset);
  // Reads up to n bytes from the first of a named file into `into`, leaving
  // where reading goes on as it was: their count, -1 when reading failed or
  // the source is standard input.
  ssize_t peek(char* into, std::size_t n);

 private:
  ssize_t fail(Failure failure, std::string cause);

  std::unique_ptr<InputFile> file_;  // a named regular file
  int fd_ = -1;                      // what is read: the file, standard input or the copy of it
  int copy_ = -1;                    // standard input's copy, once it is being made
  off_t start_ = 0;                  // where reading starts: standard input may stand further on
  std::uint64_t size_ = 0;
  std::uint64_t maxBytes_;
  Failure failure_ = Failure::None;
  std::string cause_;
};
