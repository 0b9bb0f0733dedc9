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
// thread of its own, a piece ahead of the reader (ReadAhead). Rich text,
// whose reader takes a whole file, is read whole and handed on as one piece.
class SourceReader final : public TextPieces {
 public:
  SourceReader() = default;
  ~SourceReader() override;
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // Opens a source ("-" for standard input) of at most maxBytes and tells
  // its format. None when the pieces may follow; else CannotOpen,
  // CannotRead or NotText, and cause() says why.
  Failure open(const std::string& path, std::uint64_t maxBytes);
  const std::string& cause() const { return cause_; }

  // How the source's bytes are encoded; rich text counts as its text in
  // UTF-8.
  SourceEncoding encoding() const { return format_.encoding; }

  // The next piece of the analysed text; empty after the last.
  std::string_view next() override;

  // Failure::None, or how reading failed after the source was opened.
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

  std::unique_ptr<ByteSource> bytes_;
  std::string cause_;
  SourceFormat format_{SourceEncoding::Gb18030, 0};
  std::optional<std::string> whole_;  // rich text's analysed text, until handed on
  std::string held_;                  // and then, while the scan reads it
  SourcePieces pieces_;
  MadeOnDemand onDemand_;
  ReadAhead ahead_;
  TextPieces* from_ = nullptr;  // onDemand_ or ahead_
};
