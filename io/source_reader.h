#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <string_view>

#include "analysed_text.h"
#include "decoding.h"
#include "sinks.h"
#include "source_places.h"

// Reads a source file and hands its analysed text to a scan a piece at a
// time, so that a large file is never held whole: only a window of its bytes
// and of its text, in buffers kept from one source to the next.
//
// A file is read twice: once to tell how its bytes are encoded (a byte-order
// mark; NUL bytes, which make it no text; whether it is valid UTF-8), then to
// build the text. Standard input, which cannot be read twice, and rich text,
// whose reader takes a whole file, are read into memory whole. A large source
// is read and built on a thread of its own, a piece ahead of the scan.
class SourceReader final : public TextPieces {
 public:
  enum class Outcome : std::uint8_t {
    Ready,       // open: the pieces follow
    CannotOpen,  // see cause()
    CannotRead,  // see cause()
    NotText,     // NUL bytes outside UTF-16
  };

  SourceReader();
  // Stops reading ahead.
  ~SourceReader() override;
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // Opens a source ("-" for standard input) of at most maxBytes.
  Outcome open(const std::string& path, std::uint64_t maxBytes);
  const std::string& cause() const { return cause_; }

  // The next piece of the analysed text; empty after the last.
  std::string_view next() override;

  // True once the text has shown a character that is not a line break.
  bool sawText() const { return sawText_; }
  // True when reading failed after the source was opened; cause() says why.
  bool failed() const { return !cause_.empty(); }

  // Hands every piece to the finder too, before the scan sees it.
  void setPlaceFinder(PlaceFinder* finder) { finder_ = finder; }

  // The whole analysed text, read from here to its end.
  std::string readRest();

 private:
  class Bytes;
  bool detect();
  // Reads on into the window, making room for at least `room` bytes (and
  // never less than one read's worth) when it has to grow.
  bool fill(std::size_t room = 0);
  // The bytes of the source not yet read, as far as its size tells, up to a
  // bound: room worth making for a stretch that goes on.
  std::size_t roomForTheRest() const;
  // Builds the next piece into `into`; false after the last one.
  bool produce(std::string& into);
  void readAhead();
  void stopReadingAhead();
  std::string_view hand(std::string_view piece);

  std::unique_ptr<Bytes> bytes_;
  std::string cause_;
  SourceFormat format_{SourceEncoding::Gb18030, 0};
  std::optional<std::string> whole_;  // rich text's analysed text, or the last piece

  // Bytes read and not yet used, in a buffer kept from one source to the next
  // and never filled with zeros first.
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
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0, begin_ = 0, end_ = 0;
  };

  Window window_;
  bool endOfBytes_ = false;
  std::uint64_t read_ = 0;  // bytes read since the start (the second time, after the mark)
  AnalysedTextBuilder builder_;
  std::size_t searched_ = 0;  // bytes of builder_'s text known to hold no line feed
  bool finished_ = false;     // the last piece was built

  // Pieces in two buffers: one the scan reads, one being built. Reading
  // ahead, a thread builds them and queues them; else next() builds each.
  std::string pieces_[2];
  int held_ = -1;              // the buffer the scan reads
  bool busy_[2] = {false, false};  // held or queued
  std::deque<int> ready_;      // queued buffers, -1 after the last
  std::thread ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool sawText_ = false;
  PlaceFinder* finder_ = nullptr;
};
