#include "source_reader.h"

#include <algorithm>

#include "rtf_reader.h"
#include "rtf_source.h"

namespace {

// Bytes are looked at this many at a time while the format is told.
constexpr std::size_t kDetectChunk = std::size_t{1} << 18;
// Sources at least this large are built ahead of the scan.
constexpr std::uint64_t kAheadBytes = std::uint64_t{8} << 20;

}  // namespace

SourceReader::~SourceReader() { ahead_.stop(); }

Failure SourceReader::fail(Failure failure, std::string cause) {
  cause_ = std::move(cause);
  return failure;
}

Failure SourceReader::open(const std::string& path, std::uint64_t maxBytes, Telling telling) {
  ahead_.stop();
  from_ = nullptr;
  whole_.reset();
  cause_.clear();
  format_ = {SourceEncoding::Gb18030, 0};
  telling_ = false;
  bytes_ = std::make_unique<ByteSource>(path, maxBytes);
  if (bytes_->failure() != Failure::None) return fail(bytes_->failure(), bytes_->cause());
  // Standard input, which is kept as it is read the first time, has its
  // format told first.
  const bool once = telling == Telling::AsRead && path != "-";
  const std::optional<SourceFormat> start = once ? formatToTellAsRead() : std::nullopt;
  if (bytes_->failure() != Failure::None) return fail(bytes_->failure(), bytes_->cause());
  if (start) {
    telling_ = true;
    format_ = *start;
    pieces_.startTelling(*bytes_, format_);
  } else {
    if (const Failure failure = detect(); failure != Failure::None) return failure;
    if (whole_) return Failure::None;
    if (!bytes_->rewind()) return fail(bytes_->failure(), bytes_->cause());
    pieces_.start(*bytes_, format_);
  }
  if (bytes_->size() >= kAheadBytes) {
    ahead_.start(pieces_);
    from_ = &ahead_;
  } else {
    onDemand_.start(pieces_);
    from_ = &onDemand_;
  }
  return Failure::None;
}

Failure SourceReader::detect() {
  std::string chunk(kDetectChunk, '\0');
  FormatDetector detector;
  std::string first;  // the bytes until rich text is told from its first five; all of it when it is
  bool told = false, rtf = false;
  while (true) {
    const ssize_t count = bytes_->read(chunk.data(), chunk.size());
    if (count < 0) return fail(bytes_->failure(), bytes_->cause());
    if (count == 0) break;
    const std::string_view got(chunk.data(), static_cast<std::size_t>(count));
    if (told && !rtf) {
      if (!detector.feed(got)) return fail(Failure::NotText, {});
      continue;
    }
    first.append(got);
    if (!told && first.size() >= 5) {
      told = true;
      rtf = LooksLikeRtf(first);
      if (!rtf && !detector.feed(first)) return fail(Failure::NotText, {});
    }
  }
  if (rtf) {
    whole_ = AnalysedTextOfRtf(first);
    format_ = {SourceEncoding::Utf8, 0};
    return Failure::None;
  }
  if (!told) detector.feed(first);
  const std::optional<SourceFormat> format = detector.finish();
  if (!format) return fail(Failure::NotText, {});
  format_ = *format;
  return Failure::None;
}

std::optional<SourceFormat> SourceReader::formatToTellAsRead() {
  // Enough bytes for a byte-order mark and for rich text to be told.
  char first[8];
  const ssize_t got = bytes_->peek(first, sizeof first);
  if (got < static_cast<ssize_t>(sizeof first)) return std::nullopt;
  const std::string_view start(first, sizeof first);
  if (LooksLikeRtf(start)) return std::nullopt;
  const std::optional<SourceFormat> format = DetectSourceFormat(start);
  if (!format || format->encoding == SourceEncoding::Utf16LE || format->encoding == SourceEncoding::Utf16BE)
    return std::nullopt;
  return format;
}

std::string_view SourceReader::next() {
  if (whole_) {
    held_ = std::move(*whole_);
    whole_.reset();
    return held_;
  }
  if (from_ == nullptr) return {};
  const std::string_view piece = from_->next();
  if (piece.empty() && telling_) format_ = pieces_.format();  // the pieces are made: the format is told
  return piece;
}

Failure SourceReader::failure() const {
  if (bytes_ && bytes_->failure() != Failure::None) return bytes_->failure();
  return telling_ && pieces_.notText() ? Failure::NotText : Failure::None;
}

std::string SourceReader::readRest() {
  std::string text;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) text.append(piece);
  return text;
}

bool SourceReader::readBytesAgain(const std::function<void(std::string_view)>& slice) {
  if (!bytes_ || from_ == nullptr) return false;  // no source, or rich text
  ahead_.stop();
  if (!bytes_->rewind()) return false;
  std::string bytes;
  std::string chunk(kDetectChunk, '\0');
  std::size_t skip = format_.bomLength;
  while (true) {
    const ssize_t count = bytes_->read(chunk.data(), chunk.size());
    if (count < 0) return false;
    std::string_view got(chunk.data(), static_cast<std::size_t>(count));
    const std::size_t skipped = std::min(skip, got.size());
    got.remove_prefix(skipped);
    skip -= skipped;
    bytes.append(got);
    // What decoding may take apart goes on; the rest waits for more.
    const std::size_t cut = count == 0 ? bytes.size() : SliceEnd(format_.encoding, bytes, 0, bytes.size() / 2);
    if (count != 0 && cut == bytes.size()) continue;
    slice(std::string_view(bytes).substr(0, cut));
    bytes.erase(0, cut);
    if (count == 0) return true;
  }
}
