#include "source_pieces.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes are read this many at a time; a piece of text is about as long. Small
// enough that what is read, built and scanned stays in the processor's cache:
// a megabyte made the C check half as fast.
constexpr std::size_t kChunk = std::size_t{1} << 18;
// How far back from the end of what was read a cut is looked for.
constexpr std::size_t kCutSearch = 4096;
// A stretch of bytes this long without a place to cut, or of text without a
// line's end, is taken to go on: room is made for the rest of the source at
// once (up to kMostRoom), not doubled step by step, each step a copy and
// fresh memory.
constexpr std::size_t kLongStretch = 4 * kChunk;
constexpr std::uint64_t kMostRoom = std::uint64_t{256} << 20;
// The room first made for the bytes read, and for a piece of text: enough
// for a piece's bytes and a read's worth more (read on ahead to tell the
// format); for a piece in which every break takes two bytes. Made once, each
// then used again and again (the window's in whole 2 MB pages).
constexpr std::size_t kWindowRoom = 3 * kChunk;
constexpr std::size_t kTextRoom = 4 * kChunk;

}  // namespace

char* SourcePieces::Window::room(std::size_t count) {
  const std::size_t used = size();
  // The few bytes left of the last read go to the front, so that each read
  // lands where the one before did: the pages it writes are those already
  // touched, and fresh memory costs more here than a short copy.
  const bool small = used <= kCutSearch && begin_ != 0;
  if (!small && end_ + count <= capacity_) return data_.get() + end_;
  if (used + count <= capacity_) {
    std::memmove(data_.get(), data_.get() + begin_, used);
  } else {
    HugeBuffer grown = MakeHugeBuffer(std::max({2 * capacity_, used + count, kWindowRoom}));
    if (used != 0) std::memcpy(grown.data.get(), data_.get() + begin_, used);
    data_ = std::move(grown.data);
    capacity_ = grown.capacity;
  }
  begin_ = 0;
  end_ = used;
  return data_.get() + end_;
}

void SourcePieces::start(ByteSource& source, SourceFormat format) {
  detector_.reset();
  begin(source, format);
}

void SourcePieces::startTelling(ByteSource& source, SourceFormat format) {
  detector_.emplace();
  begin(source, format);
}

void SourcePieces::begin(ByteSource& source, SourceFormat format) {
  source_ = &source;
  format_ = format;
  notText_ = false;
  window_.clear();
  endOfBytes_ = false;
  read_ = 0;
  seen_ = 0;
  builder_ = AnalysedTextBuilder();
  searched_ = 0;
  finished_ = false;
  while (window_.size() < format.bomLength && fill()) {
  }
  window_.consume(std::min(format.bomLength, window_.size()));
}

bool SourcePieces::fill(std::size_t room) {
  if (endOfBytes_) return false;
  // Where the size says the source ends, one byte is asked for, to find
  // that it does end there without making room for more.
  const std::size_t ask = read_ == source_->size() ? 1 : kChunk;
  char* into = window_.room(std::max(room, ask));
  const ssize_t count = source_->read(into, ask);
  if (count <= 0) {
    endOfBytes_ = true;
    return false;
  }
  window_.added(static_cast<std::size_t>(count));
  read_ += static_cast<std::uint64_t>(count);
  see({into, static_cast<std::size_t>(count)});
  return true;
}

void SourcePieces::see(std::string_view bytes) {
  if (!detector_) return;
  // Bytes read on ahead to tell the format were seen then.
  const std::uint64_t from = read_ - bytes.size();
  const std::uint64_t seenAlready = seen_ > from ? std::min<std::uint64_t>(seen_ - from, bytes.size()) : 0;
  bytes.remove_prefix(static_cast<std::size_t>(seenAlready));
  seen_ = std::max(seen_, read_);
  if (!bytes.empty() && !detector_->feed(bytes)) notText_ = true;
}

SourceEncoding SourcePieces::encodingToBuild() {
  if (!detector_ || !detector_->sawNonAscii()) return format_.encoding;
  if (!detector_->settled()) tellFromTheRest();
  if (detector_) format_.encoding = detector_->guess().value_or(format_).encoding;
  return format_.encoding;
}

void SourcePieces::tellFromTheRest() {
  // The bytes read on go where the next read will, after the window's.
  char* const chunk = window_.room(kChunk);
  bool end = false;
  while (!notText_ && !detector_->settled()) {
    const ssize_t count = source_->read(chunk, kChunk);
    if (count <= 0) {
      end = true;
      break;
    }
    if (!detector_->feed({chunk, static_cast<std::size_t>(count)})) notText_ = true;
    seen_ += static_cast<std::uint64_t>(count);
  }
  // Settled before the end (a byte that is no UTF-8): the detector goes on
  // seeing the bytes as they are read, only for one that shows they are no
  // text.
  if (end || notText_) tell();
  if (!source_->seek(read_)) endOfBytes_ = true;  // reading failed: failure() tells
}

void SourcePieces::tell() {
  const std::optional<SourceFormat> format = detector_->finish();
  if (format) format_ = *format;
  else notText_ = true;
  detector_.reset();
}

std::size_t SourcePieces::roomForTheRest() const {
  const std::uint64_t size = source_->size();
  return static_cast<std::size_t>(std::min(size > read_ ? size - read_ : 0, kMostRoom)) + 1;  // and the end
}

bool SourcePieces::makeInto(std::string& piece) {
  if (finished_ || source_ == nullptr) return false;
  while (true) {
    if (window_.size() < kChunk) fill();
    const SourceEncoding encoding = encodingToBuild();
    if (notText_) {  // nothing more is built
      finished_ = true;
      return false;
    }
    // A cut that decoding may take apart, near the end of what was read; with
    // none yet, more is read.
    std::size_t cut = window_.size();
    if (!endOfBytes_) {
      cut = SliceEnd(encoding, window_.view(), 0, cut - std::min(cut, kCutSearch));
      if (cut == window_.size()) {
        fill(window_.size() >= kLongStretch ? roomForTheRest() : 0);
        continue;
      }
    }
    if (builder_.text().size() + cut >= kLongStretch)  // a line that goes on
      builder_.reserve(builder_.text().size() + window_.size() + roomForTheRest() + 2);
    else  // as much as a large source's pieces may take, at once
      builder_.reserve(std::max(builder_.text().size() + 2 * cut + 2,
                                static_cast<std::size_t>(std::min<std::uint64_t>(kTextRoom, 2 * source_->size() + 2))));
    builder_.appendSource(encoding, window_.view().substr(0, cut));
    window_.consume(cut);
    // Whole lines go on as a piece; the line still open waits.
    const std::string_view text = builder_.text();
    const void* lineFeed = searched_ < text.size() ? ::memrchr(text.data() + searched_, '\n', text.size() - searched_)
                                                   : nullptr;
    searched_ = text.size();
    if (lineFeed != nullptr) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data()) + 1;
      builder_.handOn(length, piece);
      searched_ -= length;
      return true;
    }
    if (endOfBytes_ && window_.size() == 0) break;
  }
  finished_ = true;
  if (detector_) tell();
  if (notText_) return false;
  piece = builder_.finish();
  return !piece.empty();
}
