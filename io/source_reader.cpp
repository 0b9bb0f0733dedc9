#include "source_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "byte_search.h"
#include "encoding.h"
#include "files.h"
#include "huge_pages.h"
#include "rtf_reader.h"
#include "rtf_source.h"

namespace {

// Bytes are read this many at a time; a piece of text is about as long. Small
// enough that what is read, built and scanned stays in the processor's cache:
// a megabyte made the C check half as fast.
constexpr std::size_t kChunk = std::size_t{1} << 18;
// How far back from the end of what was read a cut is looked for.
constexpr std::size_t kCutSearch = 4096;
// Sources at least this large are read and built ahead of the scan.
constexpr std::uint64_t kAheadBytes = std::uint64_t{8} << 20;
// A stretch of bytes this long without a place to cut, or of text without a
// line's end, is taken to go on: room is made for the rest of the source at
// once (up to kMostRoom), not doubled step by step, each step a copy and
// fresh memory.
constexpr std::size_t kLongStretch = 4 * kChunk;
constexpr std::uint64_t kMostRoom = std::uint64_t{256} << 20;

// The length of the start of bytes that holds whole UTF-8 sequences only: a
// sequence cut off at the end is left for the next read.
std::size_t wholeUtf8Prefix(std::string_view bytes) {
  for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
    const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation: look further back
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

// The length of the start of bytes that is ASCII without a NUL: what most
// sources are, looked at eight bytes at a time for both at once.
std::size_t plainAsciiPrefix(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t word = LoadWord(bytes.data() + i);
    if ((word & 0x8080808080808080u) != 0 || HoldsByte(word, 0)) break;
  }
  while (i < bytes.size() && bytes[i] != '\0' && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

bool holdsNulUnit(std::string_view units) {
  for (std::size_t i = 0; i + 1 < units.size(); i += 2)
    if (units[i] == '\0' && units[i + 1] == '\0') return true;
  return false;
}

}  // namespace

// Where the bytes come from: an open file, which can be read again from its
// start, or what standard input gave.
class SourceReader::Bytes {
 public:
  Bytes(const std::string& path, std::uint64_t maxBytes) : file_(std::make_unique<InputFile>(path, maxBytes)) {}
  explicit Bytes(std::string bytes) : memory_(std::move(bytes)) {}

  bool isOpen() const { return !file_ || file_->isOpen(); }
  std::uint64_t size() const { return file_ ? file_->size() : memory_.size(); }
  const std::string& cause() const { return file_->cause(); }

  // Reads up to n bytes; 0 at the end, -1 when reading failed (see errno).
  ssize_t read(char* into, std::size_t n) {
    if (!file_) {
      const std::size_t count = std::min(n, memory_.size() - position_);
      std::memcpy(into, memory_.data() + position_, count);
      position_ += count;
      return static_cast<ssize_t>(count);
    }
    while (true) {
      const ssize_t count = ::read(file_->fd(), into, n);
      if (count >= 0 || errno != EINTR) return count;
    }
  }

  bool rewind() {
    position_ = 0;
    return !file_ || ::lseek(file_->fd(), 0, SEEK_SET) == 0;
  }

 private:
  std::unique_ptr<InputFile> file_;
  std::string memory_;
  std::size_t position_ = 0;
};

char* SourceReader::Window::room(std::size_t count) {
  if (end_ + count <= capacity_) return data_.get() + end_;
  const std::size_t used = size();
  if (used + count <= capacity_) {
    std::memmove(data_.get(), data_.get() + begin_, used);
  } else {
    const std::size_t capacity = std::max(2 * capacity_, used + count);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (used != 0) std::memcpy(data.get(), data_.get() + begin_, used);
    data_ = std::move(data);
    capacity_ = capacity;
    AdviseHugePages(data_.get(), capacity_);
  }
  begin_ = 0;
  end_ = used;
  return data_.get() + end_;
}

SourceReader::SourceReader() = default;
SourceReader::~SourceReader() { stopReadingAhead(); }

SourceReader::Outcome SourceReader::open(const std::string& path, std::uint64_t maxBytes) {
  stopReadingAhead();
  bytes_.reset();
  cause_.clear();
  whole_.reset();
  window_.clear();
  endOfBytes_ = false;
  builder_ = AnalysedTextBuilder();
  searched_ = 0;
  finished_ = sawText_ = false;

  if (path == "-") {
    SourceFile input = ReadDescriptor(STDIN_FILENO, maxBytes);
    if (input.failure != SourceFile::Failure::None) {
      cause_ = input.cause;
      return input.failure == SourceFile::Failure::CannotOpen ? Outcome::CannotOpen : Outcome::CannotRead;
    }
    bytes_ = std::make_unique<Bytes>(std::move(input.bytes));
  } else {
    bytes_ = std::make_unique<Bytes>(path, maxBytes);
    if (!bytes_->isOpen()) {
      cause_ = bytes_->cause();
      return Outcome::CannotOpen;
    }
  }
  if (!detect()) return cause_.empty() ? Outcome::NotText : Outcome::CannotRead;
  if (whole_) return Outcome::Ready;
  // Again from the start, the byte-order mark left off.
  window_.clear();
  endOfBytes_ = false;
  if (!bytes_->rewind()) {
    cause_ = std::strerror(errno);
    return Outcome::CannotRead;
  }
  read_ = 0;
  while (window_.size() < format_.bomLength && fill()) {
  }
  window_.consume(std::min(format_.bomLength, window_.size()));
  if (!cause_.empty()) return Outcome::CannotRead;
  if (bytes_->size() >= kAheadBytes) ahead_ = std::thread(&SourceReader::readAhead, this);
  return Outcome::Ready;
}

// Reads the bytes through once: rich text is taken whole; any other source's
// encoding is told as DetectSourceFormat would tell it for the whole file.
// False when the bytes are no text, or could not be read (then cause_ says).
bool SourceReader::detect() {
  while (window_.size() < 5 && fill()) {
  }
  if (!cause_.empty()) return false;
  if (LooksLikeRtf(window_.view())) {
    while (fill()) {
    }
    if (!cause_.empty()) return false;
    whole_ = AnalysedTextOfRtf(window_.view());
    return true;
  }

  const std::string_view start = window_.view();
  const bool utf16 = start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF");
  const bool utf8Mark = start.starts_with("\xEF\xBB\xBF");
  if (utf16) {
    format_ = {start[0] == '\xFF' ? SourceEncoding::Utf16LE : SourceEncoding::Utf16BE, 2};
    window_.consume(2);
  }
  Utf8Check utf8;
  while (true) {
    const std::string_view bytes = window_.view();
    std::size_t used = bytes.size();
    if (utf16) {
      used &= ~std::size_t{1};  // whole units; a NUL unit makes it no text
      if (holdsNulUnit(bytes.substr(0, used))) return false;
    } else if (const std::size_t plain = plainAsciiPrefix(bytes); plain < bytes.size()) {
      // Past the plain start: a NUL anywhere, and UTF-8 or not.
      if (std::memchr(bytes.data() + plain, 0, bytes.size() - plain) != nullptr) return false;
      if (!utf8Mark && utf8.valid) {
        used = endOfBytes_ ? bytes.size() : wholeUtf8Prefix(bytes);
        const Utf8Check part = CheckUtf8(bytes.substr(plain, used - plain));
        utf8.valid = part.valid;
        utf8.multibyte = utf8.multibyte || part.multibyte;
      }
    }
    window_.consume(used);
    if (endOfBytes_) break;
    fill();
  }
  if (!cause_.empty()) return false;
  if (!utf16)
    format_ = utf8Mark                        ? SourceFormat{SourceEncoding::Utf8, 3}
              : utf8.valid && utf8.multibyte ? SourceFormat{SourceEncoding::Utf8, 0}
                                             : SourceFormat{SourceEncoding::Gb18030, 0};
  return true;
}

bool SourceReader::fill(std::size_t room) {
  if (endOfBytes_) return false;
  // Where the size says the source ends, one byte is asked for, to find
  // that it does end there without making room for more.
  const std::size_t ask = read_ == bytes_->size() ? 1 : kChunk;
  const ssize_t count = bytes_->read(window_.room(std::max(room, ask)), ask);
  if (count < 0) cause_ = std::strerror(errno);
  if (count <= 0) {
    endOfBytes_ = true;
    return false;
  }
  window_.added(static_cast<std::size_t>(count));
  read_ += static_cast<std::uint64_t>(count);
  return true;
}

std::size_t SourceReader::roomForTheRest() const {
  const std::uint64_t size = bytes_->size();
  return static_cast<std::size_t>(std::min(size > read_ ? size - read_ : 0, kMostRoom)) + 1;  // and the end
}

bool SourceReader::produce(std::string& into) {
  if (finished_) return false;
  if (whole_) {
    into = std::move(*whole_);
    whole_.reset();
    finished_ = true;
    return true;
  }
  while (true) {
    if (window_.size() < kChunk) fill();
    // A cut that decoding may take apart, near the end of what was read; with
    // none yet, more is read.
    std::size_t cut = window_.size();
    if (!endOfBytes_) {
      cut = SliceEnd(format_.encoding, window_.view(), 0, cut - std::min(cut, kCutSearch));
      if (cut == window_.size()) {
        fill(window_.size() >= kLongStretch ? roomForTheRest() : 0);
        continue;
      }
    }
    if (builder_.text().size() + cut >= kLongStretch)  // a line that goes on
      builder_.reserve(builder_.text().size() + window_.size() + roomForTheRest() + 2);
    builder_.appendSource(format_.encoding, window_.view().substr(0, cut));
    window_.consume(cut);
    // Whole lines go on as a piece; the line still open waits.
    const std::string_view text = builder_.text();
    const void* lineFeed = searched_ < text.size() ? ::memrchr(text.data() + searched_, '\n', text.size() - searched_)
                                                   : nullptr;
    searched_ = text.size();
    if (lineFeed != nullptr) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data()) + 1;
      builder_.handOn(length, into);
      searched_ -= length;
      return true;
    }
    if (endOfBytes_ && window_.size() == 0) break;
  }
  finished_ = true;
  into = builder_.finish();
  return true;
}

void SourceReader::readAhead() {
  for (int slot = 0;; slot ^= 1) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !busy_[slot] || stop_; });
      if (stop_) return;
      busy_[slot] = true;
    }
    const bool more = produce(pieces_[slot]);
    const std::lock_guard lock(mutex_);
    if (!more) busy_[slot] = false;
    ready_.push_back(more ? slot : -1);
    changed_.notify_all();
    if (!more) return;
  }
}

void SourceReader::stopReadingAhead() {
  if (ahead_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    ahead_.join();
  }
  stop_ = false;
  ready_.clear();
  busy_[0] = busy_[1] = false;
  held_ = -1;
}

std::string_view SourceReader::next() {
  if (finder_) finder_->endPiece();  // while the piece handed on last is still there
  if (!ahead_.joinable()) return produce(pieces_[0]) ? hand(pieces_[0]) : std::string_view();
  std::unique_lock lock(mutex_);
  if (held_ >= 0) {
    busy_[held_] = false;
    held_ = -1;
    changed_.notify_all();
  }
  changed_.wait(lock, [&] { return !ready_.empty(); });
  const int slot = ready_.front();
  if (slot < 0) return {};  // the end stays queued for later calls
  ready_.pop_front();
  held_ = slot;
  lock.unlock();
  return hand(pieces_[slot]);
}

std::string_view SourceReader::hand(std::string_view piece) {
  if (!sawText_ && piece.find_first_not_of("\r\n") != std::string_view::npos) sawText_ = true;
  if (finder_ && !piece.empty()) finder_->addPiece(piece);
  return piece;
}

std::string SourceReader::readRest() {
  std::string text;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) text.append(piece);
  return text;
}
