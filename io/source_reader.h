#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "decoding.h"
#include "failure.h"
#include "read_ahead.h"
#include "source_pieces.h"
#include "text_pieces.h"

// Reads a source, a file or standard input, and hands its analysed text on a
// piece at a time, so that a large source is never held whole.
//
// The bytes are read through once to tell their format (FormatDetector),
// then again to build the text (SourcePieces); a large source is built on a
// thread of its own, a piece ahead of the reader (ReadAhead). A reader that
// holds back what it makes of a file until the end may have its bytes read
// once instead, the format told as they are read. Rich text, whose reader takes a whole file,
// is read whole and handed on as one piece.
class SourceReader final : public TextPieces {
 public:
  SourceReader() = default;
  ~SourceReader() override;
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // When the format is told: before the first piece (Before), or, for a
  // file, as its bytes are read for the pieces (AsRead), which reads them
  // once where they settle their format as they go (plain ASCII, GBK). Then
  // a byte that shows they are no text may come after pieces were handed on:
  // failure() says NotText at the end, and what was made of them is to be
  // dropped.
  enum class Telling : std::uint8_t { Before, AsRead };

  // Opens a source ("-" for standard input) of at most maxBytes and tells
  // its format, or starts to. None when the pieces may follow; else
  // CannotOpen, CannotRead or NotText, and cause() says why.
  Failure open(const std::string& path, std::uint64_t maxBytes, Telling telling = Telling::Before);

  const std::string& cause() const { return cause_; }

  // How the source's bytes are encoded; rich text counts as its text in
  // UTF-8. When the format is told as the bytes are read, sure once the last
  // piece was handed on.
  SourceEncoding encoding() const { return format_.encoding; }

  // The next piece of the analysed text; empty after the last.
  std::string_view next() override;

  // Failure::None, or how reading failed after the source was opened; or
  // NotText, when the format told as the bytes were read showed they are
  // no text.
  Failure failure() const;

  // The whole analysed text, from here to its end.
  std::string readRest();

  // Reads the source's bytes again from their first (the byte-order mark
  // left off), once the text has been read, handing them to `slice` in
  // slices that decoding may take apart (see SliceEnd). False for rich text,
  // whose bytes are no text, and when reading fails.
  bool readBytesAgain(const std::function<void(std::string_view)>& slice);

 private:
  Failure fail(Failure failure, std::string cause);
  // Reads the bytes through: rich text whole into whole_, any other source's
  // format told.
  Failure detect();
  // The format of a file's first bytes, when they are no rich text and the
  // rest of the bytes can be told as they are read; std::nullopt for the
  // other sources, and when reading fails.
  std::optional<SourceFormat> formatToTellAsRead();

  std::unique_ptr<ByteSource> bytes_;
  std::string cause_;
  SourceFormat format_{SourceEncoding::Gb18030, 0};
  std::optional<std::string> whole_;  // rich text's analysed text, until handed on
  std::string held_;                  // and then, while the scan reads it
  SourcePieces pieces_;
  MadeOnDemand onDemand_;
  ReadAhead ahead_;
  TextPieces* from_ = nullptr;  // onDemand_ or ahead_
  bool telling_ = false;        // the format is told as the bytes are read
};
