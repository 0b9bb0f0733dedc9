#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysed_text.h"
#include "byte_source.h"
#include "decoding.h"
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

  bool makeInto(std::string& piece) override;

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
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0, begin_ = 0, end_ = 0;
  };

  // Reads on into the window, making room for at least `room` bytes (and
  // never less than one read's worth) when it has to grow; false at the end.
  bool fill(std::size_t room = 0);
  // The bytes of the source not yet read, as far as its size tells, up to a
  // bound: room worth making for a stretch that goes on.
  std::size_t roomForTheRest() const;

  ByteSource* source_ = nullptr;
  SourceEncoding encoding_ = SourceEncoding::Gb18030;
  Window window_;
  bool endOfBytes_ = false;
  std::uint64_t read_ = 0;    // bytes read since the start
  AnalysedTextBuilder builder_;
  std::size_t searched_ = 0;  // bytes of builder_'s text known to hold no line feed
  bool finished_ = false;     // the last piece was made
};
