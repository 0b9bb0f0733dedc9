#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"

// Reading source files and writing report files, with the failures a user
// can meet told apart and described in plain words.

// A whole source file, or why it could not be had.
struct SourceFile {
  std::string bytes;
  Failure failure = Failure::None;  // CannotOpen or CannotRead
  std::string cause;  // plain words, such as "No such file or directory"
};

// A source file opened for reading, or why it could not be: only a regular
// file no larger than maxBytes is opened ("File too large"). Never blocks: a
// FIFO or device is refused before anything is read.
class InputFile {
 public:
  InputFile(const std::string& path, std::uint64_t maxBytes);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  // CannotOpen, with the cause in plain words, when it is not open.
  Failure failure() const { return failure_; }
  const std::string& cause() const { return cause_; }

 private:
  void fail(std::string cause);
  int fd_ = -1;
  std::uint64_t size_ = 0;
  Failure failure_ = Failure::None;
  std::string cause_;
};

// Reads a regular file whole, as InputFile opens it.
SourceFile ReadSourceFile(const std::string& path, std::uint64_t maxBytes);

// Which existing file a path names, through links or by any other path to
// it; std::nullopt when it names none.
struct FileIdentity {
  std::uint64_t device, inode;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Which existing file a path names, and its size, from one look.
struct FileStatus {
  FileIdentity identity;
  std::uint64_t size;
};
std::optional<FileStatus> StatusOf(const std::string& path);

// True when the two paths name one existing file.
bool SameFile(const std::string& a, const std::string& b);

// Makes a folder and the folders above it that are missing, as `mkdir -p`
// does: true when it was made or something of that name is there. A folder
// whose parent is there takes one call to the system.
bool MakeFolders(const std::string& folder);

// Somewhere to write bytes to.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual void write(std::string_view bytes) = 0;
  // True when nothing written is seen before the writer is done with it,
  // and nothing ever when it drops what it wrote.
  virtual bool holdsBack() const { return false; }
};

// Buffered writes to an open descriptor. The first failure is kept and
// later writes are dropped. Once a few megabytes have gone out, the writes go
// on a thread of their own, a buffer at a time, so that what makes the bytes
// need not wait while the system takes them; a failure is then seen a buffer
// later.
class DescriptorOutput : public ByteOutput {
 public:
  explicit DescriptorOutput(int fd);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  void write(std::string_view bytes) override;
  // Writes what is buffered; false when any write failed.
  bool flush();
  // Forgets what is buffered and not yet written.
  void discard() { buffer_.clear(); }
  // The errno of the first failed write, 0 when none failed.
  int error() const { return error_.load(std::memory_order_relaxed); }

 protected:
  int fd_;
  // Waits for the writes the thread of its own holds, and ends the thread:
  // before the descriptor closes.
  void stopWriting();

 private:
  void writeThrough(std::string_view bytes);
  // Gives the buffer to the writing thread, once it has written the one before.
  void handOff();
  void waitForWriter();
  std::string buffer_;
  std::atomic<int> error_ = 0;
  std::uint64_t passed_ = 0;  // bytes given to write()
  struct Writer;
  std::unique_ptr<Writer> writer_;  // the thread of its own, once started

 protected:
  // For a file that will be synced: the disk starts writing what was written
  // every so often, so that the sync at the end has little left to wait for.
  bool writeBehind_ = false;

 private:
  std::uint64_t written_ = 0;  // bytes written to fd_
  std::uint64_t synced_ = 0;   // of which the disk was told to start writing
};

// Removes the temporary files of the safe files not yet committed when the
// process is stopped by SIGINT, SIGTERM or SIGHUP, then lets the signal end
// the process as it would have. Call it once, before any thread starts.
void RemoveTemporaryFilesOnInterrupt();

// A file written safely: the bytes go to a temporary file in the target's
// folder, which replaces the target only when it is complete. Until then an
// existing target keeps its content; a file that is not committed is removed.
class SafeFile final : public DescriptorOutput {
 public:
  // Whether commit() waits for the disk to hold the file before it takes the
  // target's place, so that not even a crash of the system can leave the
  // target half written. A program that writes many files, none of which is
  // precious, may spare itself the wait: each still takes its place whole.
  enum class Sync : std::uint8_t { BeforeReplacing, No };

  // Whether the caller has just looked at the target and found no file
  // there (nothing, or a link to nothing): the target then takes no second
  // look before the temporary file is made.
  enum class Target : std::uint8_t { Unseen, SeenMissing };

  explicit SafeFile(const std::string& target, Sync sync = Sync::BeforeReplacing, Target seen = Target::Unseen);
  ~SafeFile() override;

  // True when the temporary file could be created; else failure() tells why.
  bool isOpen() const { return fd_ >= 0; }
  // Completes the file and puts it in place of the target.
  bool commit();

  // A file written through a temporary one holds back; one written in place
  // (a device, a FIFO) does not.
  bool holdsBack() const override { return isOpen() && !temporary_.empty(); }

  // CannotCreate or CannotWrite.
  Failure failure() const { return failure_; }
  // True when the target itself was fine but its folder took no new file
  // (a read-only or special file system, such as /proc).
  bool folderTookNoFile() const { return folderTookNoFile_; }
  const std::string& cause() const { return cause_; }

 private:
  void fail(Failure failure, int error);
  void forgetTemporary();
  Sync sync_;
  std::string target_;
  std::string temporary_;  // empty when writing straight to a device or FIFO
  Failure failure_ = Failure::None;
  std::string cause_;
  bool committed_ = false;
  bool folderTookNoFile_ = false;
  std::atomic<const char*>* noted_ = nullptr;  // where a signal's handler finds temporary_
};
