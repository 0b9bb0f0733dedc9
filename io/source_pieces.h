#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysed_text.h"
#include "byte_source.h"
#include "decoding.h"
#include "huge_pages.h"
#include "read_ahead.h"

// Builds the analysed text of a source's bytes in pieces of whole lines, as
// they are read: only a window of the bytes and of the text is held, in
// buffers kept from one source to the next. Bytes are read about a quarter of
// a megabyte at a time and a piece is about as long, so that what is read,
// built and scanned stays in the processor's cache.
class SourcePieces final : public PieceMaker {
 public:
  // Starts on the bytes of `source` from its first, in `format`, whose
  // byte-order mark is passed over. The source outlives the building.
  void start(ByteSource& source, SourceFormat format);
  // Starts on the bytes of `source` from its first, telling their format as
  // they are read, so that they are read once where they settle it on the
  // way; `format`'s byte-order mark (told from the first bytes) is passed
  // over. A byte that shows they are no text may come after pieces were
  // made: notText() says so, and no more pieces follow.
  void startTelling(ByteSource& source, SourceFormat format);

  bool makeInto(std::string& piece) override;

  // True when the format was told as the bytes were read and a byte showed
  // they are no text: no piece holds it, and none follows.
  bool notText() const { return notText_.load(std::memory_order_relaxed); }
  // The format of the bytes: as started with; when it is told as they are
  // read, as told once the last piece is made.
  SourceFormat format() const { return format_; }

 private:
  // Bytes read and not yet used, never filled with zeros first.
  class Window {
   public:
    std::string_view view() const { return {data_.get() + begin_, end_ - begin_}; }
    std::size_t size() const { return end_ - begin_; }
    void consume(std::size_t count) { begin_ += count; }
    void clear() { begin_ = end_ = 0; }
    // Room for count more bytes after the last.
    char* room(std::size_t count);
    void added(std::size_t count) { end_ += count; }

   private:
    std::unique_ptr<char[], FreeHugeBuffer> data_;  // in 2 MB pages: made once, used for every source
    std::size_t capacity_ = 0, begin_ = 0, end_ = 0;
  };

  // Reads on into the window, making room for at least `room` bytes (and
  // never less than one read's worth) when it has to grow; false at the end.
  bool fill(std::size_t room = 0);
  // The bytes of the source not yet read, as far as its size tells, up to a
  // bound: room worth making for a stretch that goes on.
  std::size_t roomForTheRest() const;

  void begin(ByteSource& source, SourceFormat format);
  // The encoding the next stretch is built in. When the format is told as
  // the bytes are read, a stretch is built only in the format they will
  // have: while every byte read is ASCII, any; once the bytes read settle
  // it, theirs; when what they are is not yet settled (UTF-8 so far), the
  // bytes are read on until they settle it, or to their end, and then read
  // again from where they were.
  SourceEncoding encodingToBuild();
  // Reads on through the detector until the format is settled, and goes back.
  void tellFromTheRest();
  void tell();
  // Sees the bytes just read, when the format is told as they are read;
  // those the detector saw already, read on ahead, are passed over.
  void see(std::string_view bytes);

  ByteSource* source_ = nullptr;
  SourceFormat format_{SourceEncoding::Gb18030, 0};
  std::optional<FormatDetector> detector_;  // while the format is told as the bytes are read
  std::atomic<bool> notText_ = false;        // read while the pieces are made on another thread
  Window window_;
  bool endOfBytes_ = false;
  std::uint64_t read_ = 0;    // bytes read since the start
  std::uint64_t seen_ = 0;    // bytes the detector has seen since the start
  AnalysedTextBuilder builder_;
  std::size_t searched_ = 0;  // bytes of builder_'s text known to hold no line feed
  bool finished_ = false;     // the last piece was made
};
