#include "analysis.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "analysed_text.h"

namespace {

// A whole text is read in pieces of about this many bytes, cut after a line
// break: often enough to stop soon when asked to.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Passes a scan's announcements of places it may come back to on to the
// place finder.
class HoldingPlaces final : public FindingSink {
 public:
  HoldingPlaces(FindingSink& findings, PlaceFinder& places) : findings_(findings), places_(places) {}
  void addFinding(const Finding& finding) override { findings_.addFinding(finding); }
  void mayReportAt(std::size_t offset) override {
    places_.hold(offset);
    findings_.mayReportAt(offset);
  }

 private:
  FindingSink& findings_;
  PlaceFinder& places_;
};

// The lines of a whole analysis, each with its place.
class PlacedLines final : public LineSink {
 public:
  PlacedLines(Analysis& analysis, PlaceFinder& places) : analysis_(analysis), places_(places) {}
  void addLine(std::string_view line, SourceSpan from) override {
    analysis_.lines.addLine(line, from);
    place(from);
  }
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override {
    analysis_.lines.addLabelledLine(token, label, from);
    place(from);
  }

 private:
  void place(SourceSpan from) {
    analysis_.linePlaces.push_back(from.somewhere() ? places_.placeOf(from.start) : SourcePlace{});
  }
  Analysis& analysis_;
  PlaceFinder& places_;
};

// The findings of a whole analysis, and their places when asked for.
class KeptFindings final : public FindingSink {
 public:
  KeptFindings(Analysis& analysis, PlaceFinder* places) : analysis_(analysis), places_(places) {}
  void addFinding(const Finding& finding) override {
    analysis_.findings.push_back(finding);
    if (places_) analysis_.findingPlaces.push_back(places_->placeOf(finding.at.start));
  }

 private:
  Analysis& analysis_;
  PlaceFinder* places_;
};

// What a scan reported while reading one piece, kept in memory to be told
// later to the real sinks, in the same order. Each report is written once,
// its record and its bytes one after the other into one buffer, whose memory
// is kept for the next piece.
class KeptReports final : public LineSink, public MarkSink, public FindingSink {
 public:
  void clear() { size_ = 0; }
  // The bytes kept.
  std::size_t size() const { return size_; }
  void addLine(std::string_view line, SourceSpan from) override {
    char* at = add({from.start, from.length, static_cast<std::uint32_t>(line.size()), 0, Kind::Line, 0}, line.size());
    std::memcpy(at, line.data(), line.size());
  }
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override {
    char* at = add({from.start, from.length, static_cast<std::uint32_t>(token.size()),
                    static_cast<std::uint32_t>(label.size()), Kind::LabelledLine, 0},
                   token.size() + label.size());
    std::memcpy(at, token.data(), token.size());
    std::memcpy(at + token.size(), label.data(), label.size());
  }
  void mark(std::size_t start, std::size_t length, MarkKind kind) override {
    add({start, length, 0, 0, Kind::Mark, static_cast<std::uint8_t>(kind)}, 0);
  }
  void addFinding(const Finding& finding) override {
    add({finding.at.start, finding.at.length, 0, 0, Kind::Finding, static_cast<std::uint8_t>(finding.rule)}, 0);
  }
  void mayReportAt(std::size_t offset) override { add({offset, 0, 0, 0, Kind::MayReportAt, 0}, 0); }

  // Tells everything kept to `output`, as the scan told it.
  void tellTo(const ScanOutput& output) const {
    const char* at = data_.get();
    const char* const end = at + size_;
    while (at < end) {
      Report report;
      std::memcpy(&report, at, sizeof report);
      const char* bytes = at + sizeof report;
      const SourceSpan from{report.start, report.length};
      switch (report.kind) {
        case Kind::Line: output.lines.addLine({bytes, report.first}, from); break;
        case Kind::LabelledLine:
          output.lines.addLabelledLine({bytes, report.first}, {bytes + report.first, report.second}, from);
          break;
        case Kind::Mark: output.marks.mark(report.start, report.length, static_cast<MarkKind>(report.what)); break;
        case Kind::Finding: output.findings.addFinding({from, static_cast<Rule>(report.what)}); break;
        case Kind::MayReportAt: output.findings.mayReportAt(report.start); break;
      }
      at = bytes + report.first + report.second;
    }
  }

 private:
  enum class Kind : std::uint8_t { Line, LabelledLine, Mark, Finding, MayReportAt };
  // A report's record, followed by the bytes of its line (first) or of its
  // token and label (first, second). A line is never longer than the piece
  // it comes from, which is far below 4 GiB.
  struct Report {
    std::size_t start;
    std::size_t length;
    std::uint32_t first;
    std::uint32_t second;
    Kind kind;
    std::uint8_t what;  // the mark's kind, the finding's rule
  };

  // Writes a report's record and makes room for its bytes; returns where they go.
  char* add(const Report& report, std::size_t bytes) {
    const std::size_t count = sizeof report + bytes;
    if (capacity_ - size_ < count) grow(count);
    char* at = data_.get() + size_;
    std::memcpy(at, &report, sizeof report);
    size_ += count;
    return at + sizeof report;
  }
  void grow(std::size_t count) {
    const std::size_t capacity = std::max({2 * capacity_, size_ + count, std::size_t{1} << 16});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Reads the rest of a text with a cuttable scan on two cores: the calling
// thread reads the pieces in order into the real scanner, and tells what it
// reports as it goes; a second thread reads the pieces ahead of it, each from
// a guess of what is open at its start, into memory. When the calling thread
// comes to a piece the second one has read, it checks the guess against what
// the piece before really ended in: right, the kept reports are told and the
// scanner goes on from where the piece ended; wrong, the piece is read again.
// The second thread guesses best it can: what is really open when every piece
// before is done, what its own last piece ended in when that is the piece
// before, and else nothing.
//
// While the calling thread tells the reports of one piece (the printers'
// work), the second reads the next ones: report writing overlaps the scan.
// At most kMostPieces pieces, and about kMostBytes, are held at a time.
class TwoCoreReading {
 public:
  TwoCoreReading(const Scan& scan, Scanner& scanner, const ScanOutput& output, PlaceFinder* places, TwoCores cores)
      : scan_(scan), scanner_(scanner), output_(output), places_(places), guessEveryPiece_(cores.guessEveryPiece) {}
  TwoCoreReading(const TwoCoreReading&) = delete;
  TwoCoreReading& operator=(const TwoCoreReading&) = delete;

  // Reads `first`, the piece at `base`, and the rest of `text`, or up to
  // where reading on two cores stops paying; updates end (stopped when asked
  // to stop). Returns the offset where the text goes on, to be read on one
  // core, or none when it has been read to its end or stopped.
  std::optional<std::size_t> read(TextPieces& text, std::string_view first, std::size_t base,
                                  const std::stop_token& stop, AnalysisEnd& end) {
    lasting_ = text.piecesLast();
    realEnd_ = scanner_.open();
    worker_ = std::jthread([this](const std::stop_token& quit) { work(quit); });
    take(first, base);
    std::size_t nextBase = base + first.size();
    bool more = true;
    while (true) {
      while (more && !dense_ &&
             (fetched_ == told_ + 1 || (fetched_ - told_ < kMostPieces && bytesAhead_ < kMostBytes))) {
        const std::string_view piece = text.next();
        if (piece.empty()) {
          more = false;
        } else {
          take(piece, nextBase);
          nextBase += piece.size();
        }
      }
      if (fetched_ == told_) return more ? std::optional(nextBase) : std::nullopt;
      if (stop.stop_requested()) {
        end.stopped = true;
        return std::nullopt;
      }
      Piece& piece = pieceAt(told_);
      if (end.onlyLineBreaks && !HoldsOnlyLineBreaks(piece.text)) end.onlyLineBreaks = false;
      tell(piece);
      const std::lock_guard lock(mutex_);
      bytesAhead_ -= piece.text.size();
      piece.state = State::Free;
      ++told_;
      knownEnd_ = realEnd_;
      changed_.notify_all();
    }
  }

 private:
  static constexpr std::size_t kMostPieces = 4;
  static constexpr std::size_t kMostBytes = std::size_t{16} << 20;
  // A piece longer than this (a very long line) is read once, by the calling
  // thread: its reports would take too much memory to keep.
  static constexpr std::size_t kMostKept = std::size_t{8} << 20;
  // Reports this dense (kept bytes for each byte of the piece) cost about as
  // much to tell as the piece costs to read: a report every few bytes, as the
  // Pascal scan gives. Once a piece gives such reports, the second thread
  // stops, and the rest of the text is read on one core.
  static constexpr std::size_t kDenseReports = 1;

  enum class State : std::uint8_t { Free, Waiting, Here, Reading, Read };
  struct Piece {
    std::string copy;  // the piece's bytes, when the text's pieces do not last
    std::string_view text;
    std::size_t base = 0;
    State state = State::Free;
    // Read on the second thread: from what, to what, and what it reported.
    OpenState from;
    OpenState to;
    KeptReports reports;
  };
  Piece& pieceAt(std::size_t index) { return pieces_[index % kMostPieces]; }

  // Holds a piece the text just gave, for the thread that comes to it first.
  void take(std::string_view text, std::size_t base) {
    Piece& piece = pieceAt(fetched_);
    if (lasting_) {
      piece.text = text;
    } else {
      piece.copy.assign(text);
      piece.text = piece.copy;
    }
    piece.base = base;
    const std::lock_guard lock(mutex_);
    piece.state = State::Waiting;
    bytesAhead_ += text.size();
    ++fetched_;
    changed_.notify_all();
  }

  // Gives the reports of the next piece to the output, read here or kept.
  void tell(Piece& piece) {
    std::unique_lock lock(mutex_);
    if (piece.state == State::Waiting && !guessEveryPiece_) piece.state = State::Here;
    changed_.wait(lock, [&] { return piece.state == State::Here || piece.state == State::Read; });
    const bool kept = piece.state == State::Read;
    lock.unlock();
    if (places_) places_->addPiece(piece.text);
    if (kept && piece.from == realEnd_) {
      piece.reports.tellTo(output_);
      scanner_.reopen(piece.to);
      realEnd_ = piece.to;
    } else {
      scanner_.read(piece.text, piece.base);
      realEnd_ = scanner_.open();
    }
    if (places_) places_->endPiece();
  }

  // The second thread: reads the pieces ahead into memory until asked to quit.
  void work(const std::stop_token& quit) {
    KeptReports kept;
    const std::unique_ptr<Scanner> guesser = scan_.start({kept, kept, kept});
    std::size_t lastRead = kNone;
    OpenState lastEnd;
    std::unique_lock lock(mutex_);
    while (true) {
      std::size_t index = kNone;
      if (!changed_.wait(lock, quit, [&] {
            for (std::size_t i = told_; i < fetched_; ++i) {
              const Piece& piece = pieceAt(i);
              if (piece.state == State::Waiting && (piece.text.size() <= kMostKept || guessEveryPiece_)) {
                index = i;
                return true;
              }
            }
            return false;
          }))
        return;
      Piece& piece = pieceAt(index);
      piece.state = State::Reading;
      OpenState from;
      if (guessEveryPiece_) {
        from = {};
      } else if (index == told_) {
        from = knownEnd_;
      } else if (index == lastRead + 1) {
        from = lastEnd;
      }
      lock.unlock();
      kept.clear();
      guesser->reopen(from);
      guesser->read(piece.text, piece.base);
      const OpenState to = guesser->open();
      if (kept.size() > piece.text.size() * kDenseReports && !guessEveryPiece_) dense_ = true;
      lock.lock();
      piece.from = from;
      piece.to = to;
      std::swap(kept, piece.reports);
      piece.state = State::Read;
      lastRead = index;
      lastEnd = to;
      changed_.notify_all();
    }
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  const Scan& scan_;
  Scanner& scanner_;
  const ScanOutput& output_;
  PlaceFinder* places_;
  const bool guessEveryPiece_;
  bool lasting_ = false;
  OpenState realEnd_;  // what is open after the last piece told (the calling thread's)

  std::mutex mutex_;
  std::condition_variable_any changed_;
  // Under mutex_:
  std::array<Piece, kMostPieces> pieces_;  // piece i at i % kMostPieces, for i from told_ to fetched_
  std::size_t told_ = 0;                   // pieces told
  std::size_t fetched_ = 0;                // pieces taken from the text
  std::size_t bytesAhead_ = 0;             // the bytes of the pieces not yet told
  OpenState knownEnd_;                     // what is open after piece told_ - 1
  std::atomic<bool> dense_ = false;        // the second thread stopped: its reports cost too much to tell
  std::jthread worker_;                    // last: stopped and joined first
};

}  // namespace

AnalysisEnd Analyse(TextPieces& text, const Scan& scan, const ScanOutput& output, PlaceFinder* places,
                    const std::stop_token& stop, TwoCores cores) {
  std::optional<HoldingPlaces> holding;
  if (places) holding.emplace(output.findings, *places);
  const ScanOutput through{output.lines, output.marks, holding ? *holding : output.findings};
  const std::unique_ptr<Scanner> scanner = scan.start(through);
  bool twoCores = scan.cuttable && cores.from != TwoCores::kNever && (text.piecesLast() || cores.evenWhenCopied);
  AnalysisEnd end;
  std::size_t base = 0;
  std::string_view piece = text.next();
  while (!piece.empty()) {
    if (stop.stop_requested()) {
      end.stopped = true;
      return end;
    }
    if (twoCores && base >= cores.from) {
      twoCores = false;
      if (!cores.guessEveryPiece && std::thread::hardware_concurrency() < 2) continue;
      TwoCoreReading reading(scan, *scanner, through, places, cores);
      const std::optional<std::size_t> rest = reading.read(text, piece, base, stop, end);
      if (end.stopped) return end;
      if (!rest) break;
      base = *rest;
      piece = text.next();
      continue;
    }
    if (end.onlyLineBreaks && !HoldsOnlyLineBreaks(piece)) end.onlyLineBreaks = false;
    if (places) places->addPiece(piece);
    scanner->read(piece, base);
    // Counted to its end while it is there: asking for the next piece may
    // let this one's memory go.
    if (places) places->endPiece();
    base += piece.size();
    piece = text.next();
  }
  scanner->finish();
  return end;
}

AnalysisEnd Analyse(std::string_view text, const Scan& scan, const ScanOutput& output, PlaceFinder* places,
                    const std::stop_token& stop, TwoCores cores) {
  CutText pieces(text, kPieceBytes);
  return Analyse(pieces, scan, output, places, stop, cores);
}

std::optional<Analysis> Analyse(std::string_view text, const Scan& scan, AnalysisOptions options,
                                const std::stop_token& stop) {
  Analysis analysis;
  std::optional<PlaceFinder> places;
  if (options.places) places.emplace();
  std::optional<PlacedLines> placedLines;
  if (places) placedLines.emplace(analysis, *places);
  KeptFindings findings(analysis, places ? &*places : nullptr);
  LineSink& lines = placedLines ? static_cast<LineSink&>(*placedLines) : analysis.lines;
  if (Analyse(text, scan, {lines, analysis.marks, findings}, places ? &*places : nullptr, stop, options.cores).stopped)
    return std::nullopt;
  return analysis;
}
