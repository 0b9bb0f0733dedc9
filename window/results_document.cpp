#include "results_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>

#include "encoding.h"
#include "report.h"

namespace {

// The compact form of the lines: a byte below 0x80 is that character; these
// two begin the others.
constexpr char kUnit = '\xF0';   // then a UTF-16 unit, high byte first
constexpr char kLabel = '\xF1';  // then the number of a label
constexpr std::size_t kMostLabels = 256;

// A number in as few bytes as it needs, seven bits a byte, low bits first;
// every byte but the last has its high bit set.
void PutNumber(std::string& bytes, std::uint64_t number) {
  for (; number >= 0x80; number >>= 7) bytes.push_back(static_cast<char>(number | 0x80));
  bytes.push_back(static_cast<char>(number));
}

std::uint64_t TakeNumber(const char*& at) {
  std::uint64_t number = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    number |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return number;
  }
}

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void LineSpans::reserve(std::size_t lines) {
  bytes_.reserve(2 * lines);
  entries_.reserve(lines / kStride + 1);
}

// A line's record: 1 for a line from nowhere; else its start's distance from
// the last start (0, -1, 1, -2, ... as 0, 1, 2, 3, ...) times two, then its
// length.
void LineSpans::push_back(DocSpan span) {
  if (size_ % kStride == 0) entries_.push_back({bytes_.size(), lastStart_});
  ++size_;
  if (span.empty()) {
    PutNumber(bytes_, 1);
    return;
  }
  const std::int64_t distance = std::int64_t{span.start} - lastStart_;
  const auto zigzag = static_cast<std::uint64_t>(distance >= 0 ? 2 * distance : -2 * distance - 1);
  PutNumber(bytes_, zigzag << 1);
  PutNumber(bytes_, static_cast<std::uint64_t>(span.end - span.start));
  lastStart_ = span.start;
}

DocSpan LineSpans::operator[](std::size_t line) const {
  const Entry& entry = entries_[line / kStride];
  const char* at = bytes_.data() + entry.at;
  std::int64_t start = entry.start;
  DocSpan span;
  for (std::size_t i = line - line % kStride; i <= line; ++i) {
    const std::uint64_t first = TakeNumber(at);
    if ((first & 1) != 0) {
      span = {};
      continue;
    }
    const std::uint64_t zigzag = first >> 1;
    start += (zigzag & 1) != 0 ? -static_cast<std::int64_t>((zigzag + 1) / 2) : static_cast<std::int64_t>(zigzag / 2);
    const auto length = static_cast<std::int64_t>(TakeNumber(at));
    span = {static_cast<int>(start), static_cast<int>(start + length)};
  }
  return span;
}

ResultsDocumentBuilder::ResultsDocumentBuilder(const PositionMap& map, std::size_t textBytes, ResultsPieceSizes sizes)
    : places_(map), sizes_(sizes) {
  // A line for every few bytes of the source: room for the spans is taken at
  // once, so that they are never copied to grow (room not written to costs
  // no memory).
  spans_.reserve(textBytes / 4);
}

char* ResultsDocumentBuilder::roomFor(std::size_t bytes) {
  if (pieces_.empty() || pieces_.back().size() + bytes > pieces_.back().capacity()) {
    pieces_.emplace_back();
    pieces_.back().reserve(std::max(sizes_.pieceBytes, bytes));
  }
  std::string& piece = pieces_.back();
  const std::size_t base = piece.size();
  piece.resize(base + bytes);
  return piece.data() + base;
}

void ResultsDocumentBuilder::append(std::string_view gb18030) {
  if (isAscii(gb18030)) {
    std::copy(gb18030.begin(), gb18030.end(), roomFor(gb18030.size()));
    return;
  }
  scratch_.clear();
  DecodeGb18030(gb18030, scratch_);
  appendUnits(scratch_);
}

void ResultsDocumentBuilder::appendUnits(std::u16string_view units) {
  const auto wide = static_cast<std::size_t>(
      std::count_if(units.begin(), units.end(), [](char16_t unit) { return unit >= 0x80; }));
  char* out = roomFor(units.size() + 2 * wide);
  for (const char16_t unit : units) {
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
    } else {
      *out++ = kUnit;
      *out++ = static_cast<char>(unit >> 8);
      *out++ = static_cast<char>(unit & 0xFF);
    }
  }
}

void ResultsDocumentBuilder::appendLabel(std::string_view gb18030) {
  // Most lines are a token and one of a few labels: each label is decoded
  // once, and kept as its number.
  auto known = std::find_if(labels_.begin(), labels_.end(), [&](const auto& entry) { return entry.first == gb18030; });
  if (known == labels_.end()) {
    std::u16string decoded;
    DecodeGb18030(gb18030, decoded);
    known = labels_.insert(labels_.end(), {std::string(gb18030), std::move(decoded)});
  }
  const auto number = static_cast<std::size_t>(known - labels_.begin());
  if (number >= kMostLabels) return appendUnits(known->second);
  char* out = roomFor(2);
  out[0] = kLabel;
  out[1] = static_cast<char>(number);
}

DocSpan ResultsDocumentBuilder::spanOf(SourceSpan from) {
  if (!from.somewhere() || from.length == 0) return {};
  const PositionMap::Span span = places_.span(from.start, from.length);
  return {static_cast<int>(span.begin), static_cast<int>(span.end)};
}

void ResultsDocumentBuilder::addLine(std::string_view line, SourceSpan from) {
  const DocSpan span = spanOf(from);
  ForEachShownLine(line, [&](std::string_view shown) {
    append(shown);
    *roomFor(1) = '\n';
    spans_.push_back(span);
  });
}

void ResultsDocumentBuilder::addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) {
  if (HoldsLineBreak(token) || HoldsLineBreak(label)) return LineSink::addLabelledLine(token, label, from);
  append(token);
  appendLabel(label);
  *roomFor(1) = '\n';
  spans_.push_back(spanOf(from));
}

void ResultsDocumentBuilder::takeText(const std::function<void(QString& run)>& take) {
  std::size_t mostUnits = 3;  // that one step of the decoding below writes
  for (const auto& label : labels_) mostUnits = std::max(mostUnits, label.second.size());
  QString run;  // one buffer for every run
  QChar* out = run.data();
  QChar* limit = out;
  const auto written = [&] { return static_cast<std::size_t>(out - run.constData()); };
  const auto makeRoom = [&](std::size_t units) {
    const std::size_t kept = written();
    run.resize(static_cast<qsizetype>(kept + units));
    out = run.data() + kept;
    limit = run.data() + run.size();
  };
  std::size_t runUnits = sizes_.firstRunUnits;
  const auto give = [&] {
    run.resize(static_cast<qsizetype>(written()));
    take(run);
    if (runUnits > sizes_.runUnits) {
      // The first run's room, far more than the others take, goes with it.
      run = QString();
      runUnits = sizes_.runUnits;
      run.resize(static_cast<qsizetype>(runUnits + mostUnits));
    }
    run.resize(0);
    out = run.data();
    limit = out + run.capacity();
  };
  makeRoom(sizes_.firstRunUnits + mostUnits);  // above that block size: untouched room costs nothing
  for (std::string& piece : pieces_) {
    for (std::size_t at = 0; at < piece.size();) {
      if (static_cast<std::size_t>(limit - out) < mostUnits) makeRoom(written() + mostUnits);  // a long line
      const char byte = piece[at];
      if (byte == kUnit) {
        *out++ = QChar(static_cast<char16_t>(static_cast<unsigned char>(piece[at + 1]) << 8 |
                                             static_cast<unsigned char>(piece[at + 2])));
        at += 3;
      } else if (byte == kLabel) {
        const std::u16string& label = labels_[static_cast<unsigned char>(piece[at + 1])].second;
        out = std::copy(label.begin(), label.end(), out);
        at += 2;
      } else {
        *out++ = QChar(static_cast<char16_t>(byte));
        ++at;
        if (byte == '\n' && written() >= runUnits) give();
      }
    }
    std::string().swap(piece);  // its memory goes (an empty string assigned would keep it)
  }
  if (written() > 0) give();
  pieces_.clear();
}

std::unique_ptr<QTextDocument> MakeResultsDocument(ResultsDocumentBuilder&& lines, const std::stop_token& stop) {
  const auto spans = std::make_shared<const LineSpans>(lines.takeSpans());
  const auto lineCount = static_cast<int>(spans->size());
  const int perBlock = LinesPerBlock(lineCount);

  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  LayOutAsPlainText(*document);
  {
    QTextCursor end(document.get());
    end.beginEditBlock();
    int line = 0;
    lines.takeText([&](QString& run) {
      // Stopped: the rest is let go as it comes, not laid out.
      if (stop.stop_requested()) return;
      line = JoinLinesOfPiece(run, perBlock, line);
      if (line == lineCount) run.chop(1);  // the last line's end is the document's end
      end.insertText(run);
    });
    end.endEditBlock();
  }
  if (stop.stop_requested()) return nullptr;
  std::size_t first = 0;
  for (QTextBlock block = document->begin(); block.isValid() && first < spans->size(); block = block.next()) {
    const std::size_t count = std::min(static_cast<std::size_t>(perBlock), spans->size() - first);
    block.setUserData(new ResultBlock(static_cast<int>(count), block.length(), spans, first));
    first += count;
  }
  document->setUndoRedoEnabled(true);
  return document;
}
