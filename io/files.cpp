#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace {

constexpr std::size_t kOutputBuffer = std::size_t{1} << 20;

std::string describe(int error) { return std::strerror(error); }

SourceFile failed(Failure failure, std::string cause) {
  SourceFile file;
  file.failure = failure;
  file.cause = std::move(cause);
  return file;
}

// Reads fd to its end into file.bytes; more than maxBytes is a failure.
SourceFile readToEnd(int fd, std::uint64_t maxBytes, std::size_t expected) {
  SourceFile file;
  file.bytes.resize(expected);
  std::size_t filled = 0;
  while (true) {
    if (filled == file.bytes.size()) {
      if (filled > maxBytes) return failed(Failure::CannotOpen, describe(EFBIG));
      file.bytes.resize(std::max<std::size_t>(filled * 2, 64 * 1024));
    }
    const ssize_t n = ::read(fd, file.bytes.data() + filled, file.bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(Failure::CannotRead, describe(errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > maxBytes) return failed(Failure::CannotOpen, describe(EFBIG));
  file.bytes.resize(filled);
  return file;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets: what the process's umask leaves of 0666. The
// umask is read once, from /proc where it can be: setting it to learn it
// would change it for a moment for every thread.
mode_t newFileMode() {
  static const mode_t mode = [] {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// Creates a file of its own from `pattern`, whose last six characters,
// "XXXXXX", are replaced by letters and digits chosen at random until the
// name is new; `mode`, less the umask, is its mode from the start. -1, with
// errno, when it cannot be created.
int createTemporary(std::string& pattern, mode_t mode) {
  static constexpr std::string_view kCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i)
      pattern[i] = kCharacters[random() % kCharacters.size()];
    const int fd = ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno: EEXIST
}

// The temporary files of the safe files not yet committed, for a signal's
// handler to remove: slots taken and given back without a lock, each holding
// the path of one file.
constexpr std::size_t kTemporarySlots = 2048;
std::atomic<const char*> temporaryFiles[kTemporarySlots];

std::atomic<const char*>* noteTemporary(const char* path) {
  for (std::atomic<const char*>& slot : temporaryFiles) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return &slot;
  }
  return nullptr;  // more files at once than slots: this one is left to chance
}

extern "C" void removeTemporaryFilesAndDie(int signal) {
  for (std::atomic<const char*>& slot : temporaryFiles)
    if (const char* path = slot.load()) ::unlink(path);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = removeTemporaryFilesAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

InputFile::InputFile(const std::string& path, std::uint64_t maxBytes) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0)
    fail(describe(errno));
  else if (S_ISDIR(status.st_mode))
    fail(describe(EISDIR));
  else if (!S_ISREG(status.st_mode))
    fail("Not a regular file");
  else if ((size_ = static_cast<std::uint64_t>(status.st_size)) > maxBytes)
    fail(describe(EFBIG));
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void InputFile::fail(std::string cause) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failure_ = Failure::CannotOpen;
  cause_ = std::move(cause);
}

SourceFile ReadSourceFile(const std::string& path, std::uint64_t maxBytes) {
  const InputFile file(path, maxBytes);
  if (!file.isOpen()) return failed(file.failure(), file.cause());
  // One byte more than expected, so that the end is seen without growing.
  return readToEnd(file.fd(), maxBytes, static_cast<std::size_t>(file.size()) + 1);
}

std::optional<FileStatus> StatusOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStatus{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                    static_cast<std::uint64_t>(status.st_size)};
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  const std::optional<FileStatus> status = StatusOf(path);
  return status ? std::optional(status->identity) : std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = IdentityOf(a);
  return first && first == IdentityOf(b);
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty() || ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const std::string parent = folderOf(folder);
  if (parent == folder || !MakeFolders(parent)) return false;
  return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;  // or another thread made it meanwhile
}


// An output larger than this is written on a thread of its own.
constexpr std::uint64_t kWriteAheadFrom = std::uint64_t{8} << 20;

struct DescriptorOutput::Writer {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  std::string writing;  // the buffer being written; empty when idle
  bool quitting = false;
};

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {}

DescriptorOutput::~DescriptorOutput() { stopWriting(); }

void DescriptorOutput::write(std::string_view bytes) {
  if (error() != 0) return;
  passed_ += bytes.size();
  if (writer_ || passed_ >= kWriteAheadFrom) {
    if (bytes.size() >= kOutputBuffer) {
      // Too large to be worth a copy: written here once the thread is done.
      if (!buffer_.empty()) handOff();
      waitForWriter();
      writeThrough(bytes);
      return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= kOutputBuffer) handOff();
    return;
  }
  // Large pieces, which their writers gathered, go out as they are.
  if (buffer_.empty() && bytes.size() >= kOutputBuffer / 16) return writeThrough(bytes);
  if (buffer_.size() + bytes.size() > kOutputBuffer) {
    flush();
    if (bytes.size() >= kOutputBuffer) {
      writeThrough(bytes);
      return;
    }
  }
  buffer_.append(bytes);
}

void DescriptorOutput::handOff() {
  if (!writer_) {
    writer_ = std::make_unique<Writer>();
    writer_->thread = std::thread([this] {
      Writer& writer = *writer_;
      std::unique_lock lock(writer.mutex);
      while (true) {
        writer.changed.wait(lock, [&] { return !writer.writing.empty() || writer.quitting; });
        if (writer.writing.empty()) return;
        lock.unlock();
        writeThrough(writer.writing);
        lock.lock();
        writer.writing.clear();
        writer.changed.notify_all();
      }
    });
  }
  Writer& writer = *writer_;
  std::unique_lock lock(writer.mutex);
  writer.changed.wait(lock, [&] { return writer.writing.empty(); });
  std::swap(buffer_, writer.writing);
  writer.changed.notify_all();
}

void DescriptorOutput::waitForWriter() {
  if (!writer_) return;
  Writer& writer = *writer_;
  std::unique_lock lock(writer.mutex);
  writer.changed.wait(lock, [&] { return writer.writing.empty(); });
}

void DescriptorOutput::stopWriting() {
  if (!writer_) return;
  {
    const std::lock_guard lock(writer_->mutex);
    writer_->quitting = true;
  }
  writer_->changed.notify_all();
  writer_->thread.join();
  writer_.reset();
}

bool DescriptorOutput::flush() {
  waitForWriter();
  writeThrough(buffer_);
  buffer_.clear();
  return error() == 0;
}

void DescriptorOutput::writeThrough(std::string_view bytes) {
  while (!bytes.empty() && error_ == 0) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += static_cast<std::uint64_t>(n);
  }
  constexpr std::uint64_t kWriteBehind = std::uint64_t{8} << 20;
  if (writeBehind_ && written_ - synced_ >= kWriteBehind) {
    ::sync_file_range(fd_, static_cast<off_t>(synced_), static_cast<off_t>(written_ - synced_), SYNC_FILE_RANGE_WRITE);
    synced_ = written_;
  }
}

SafeFile::SafeFile(const std::string& target, Sync sync, Target seen)
    : DescriptorOutput(-1), sync_(sync), target_(target) {
  // Write through a symbolic link to the file it names.
  struct stat status {};
  // Most targets are new: one look tells, or none when the caller's did.
  const bool exists = seen != Target::SeenMissing && ::lstat(target_.c_str(), &status) == 0;
  if (exists && S_ISLNK(status.st_mode)) {
    if (char* resolved = ::realpath(target_.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  mode_t mode = newFileMode();
  if (exists && ::stat(target_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      fail(Failure::CannotCreate, EISDIR);
      return;
    }
    if (::access(target_.c_str(), W_OK) != 0) {
      fail(Failure::CannotCreate, errno);
      return;
    }
    if (!S_ISREG(status.st_mode)) {
      // A device or FIFO is written in place: renaming over it would replace
      // the device itself.
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (fd_ < 0) fail(Failure::CannotCreate, errno);
      else ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      return;
    }
    mode = status.st_mode & 07777;
  }
  std::string pattern = folderOf(target_) + "/." + nameOf(target_) + ".XXXXXX";
  // Never more open to others than the target nor than the umask allows
  // while it is written; the target's own mode once it is.
  fd_ = createTemporary(pattern, mode & newFileMode());
  if (fd_ < 0) {
    const int error = errno;
    fail(Failure::CannotCreate, error);
    // A folder that is there, and open to us, but takes no file: a special
    // file system (/proc), or one mounted read-only.
    struct stat folder {};
    folderTookNoFile_ = error != EACCES && error != EPERM && ::stat(folderOf(target_).c_str(), &folder) == 0 &&
                        S_ISDIR(folder.st_mode);
    return;
  }
  temporary_ = pattern;
  noted_ = noteTemporary(temporary_.c_str());
  writeBehind_ = sync_ == Sync::BeforeReplacing;
  if (mode != newFileMode()) ::fchmod(fd_, mode);
}

SafeFile::~SafeFile() {
  stopWriting();
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  forgetTemporary();
}

void SafeFile::forgetTemporary() {
  if (noted_ != nullptr) noted_->store(nullptr);
  noted_ = nullptr;
}

bool SafeFile::commit() {
  if (!isOpen() || failure_ != Failure::None) return false;
  if (!flush()) {
    fail(Failure::CannotWrite, error());
    return false;
  }
  if (!temporary_.empty() && sync_ == Sync::BeforeReplacing && ::fsync(fd_) != 0) {
    fail(Failure::CannotWrite, errno);
    return false;
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    fail(Failure::CannotWrite, errno);
    return false;
  }
  if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail(Failure::CannotCreate, errno);
    return false;
  }
  forgetTemporary();
  committed_ = true;
  return true;
}

void SafeFile::fail(Failure failure, int error) {
  failure_ = failure;
  cause_ = describe(error);
}
