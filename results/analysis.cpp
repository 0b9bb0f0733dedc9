#include "analysis.h"

#include <memory>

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

}  // namespace

AnalysisEnd Analyse(TextPieces& text, const Scan& scan, const ScanOutput& output, PlaceFinder* places,
                    const std::stop_token& stop) {
  std::optional<HoldingPlaces> holding;
  if (places) holding.emplace(output.findings, *places);
  const ScanOutput through{output.lines, output.marks, holding ? *holding : output.findings};
  const std::unique_ptr<Scanner> scanner = scan.start(through);
  AnalysisEnd end;
  std::size_t base = 0;
  for (std::string_view piece = text.next(); !piece.empty(); base += piece.size(), piece = text.next()) {
    if (stop.stop_requested()) {
      end.stopped = true;
      return end;
    }
    if (end.onlyLineBreaks && !HoldsOnlyLineBreaks(piece)) end.onlyLineBreaks = false;
    if (places) places->addPiece(piece);
    scanner->read(piece, base);
    // Counted to its end while it is there: asking for the next piece may
    // let this one's memory go.
    if (places) places->endPiece();
  }
  scanner->finish();
  return end;
}

AnalysisEnd Analyse(std::string_view text, const Scan& scan, const ScanOutput& output, PlaceFinder* places,
                    const std::stop_token& stop) {
  CutText pieces(text, kPieceBytes);
  return Analyse(pieces, scan, output, places, stop);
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
  if (Analyse(text, scan, {lines, analysis.marks, findings}, places ? &*places : nullptr, stop).stopped)
    return std::nullopt;
  return analysis;
}
