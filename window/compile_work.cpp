#include "compile_work.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

#include "analysed_text.h"
#include "encoding.h"
#include "html_page.h"
#include "analysis.h"
#include "qt_text.h"
#include "results_list.h"

namespace {

// About how much text is taken between two looks at the stop token.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

// The analysed text of the editor's raw text, built a piece at a time; each
// piece of the raw text is let go as soon as it is taken. Empty when stopped.
std::string analysedTextOf(RawPieces& raw, PositionMap* map, const std::stop_token& stop) {
  AnalysedTextBuilder builder(map);
  std::size_t allUnits = 0;
  for (const QString& piece : raw) allUnits += static_cast<std::size_t>(piece.size());
  // Room for the text at once: it is never copied to grow (a line break
  // takes two bytes for its unit, as most characters that are not ASCII do;
  // room not written to costs no memory).
  builder.reserve(2 * allUnits + 2);
  for (QString& piece : raw) {
    const std::u16string_view units = Utf16Of(piece);
    for (std::size_t begin = 0; begin < units.size();) {
      if (stop.stop_requested()) return {};
      std::size_t end = std::min(units.size(), begin + kPieceSize);
      if (end < units.size() && IsHighSurrogate(units[end - 1])) ++end;  // a pair stays whole
      builder.append(units.substr(begin, end - begin));
      begin = end;
    }
    piece = QString();
  }
  return builder.finish();
}

// The findings of a compile, as the scan gives them.
class KeptFindings final : public FindingSink {
 public:
  void addFinding(const Finding& finding) override { findings.push_back(finding); }
  std::vector<Finding> findings;
};

}  // namespace

RawPieces RawPiecesOf(const QTextDocument& document, qsizetype pieceUnits) {
  RawPieces pieces;
  QString piece;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) {
      piece += QChar::ParagraphSeparator;
      if (piece.size() >= pieceUnits) pieces.push_back(std::exchange(piece, QString()));
    }
    piece += block.text();  // into an empty piece: the block's text itself, not a copy
  }
  if (!piece.isEmpty()) pieces.push_back(std::move(piece));
  return pieces;
}

bool HoldsOnlyLineBreaks(const RawPieces& raw) {
  return std::all_of(raw.begin(), raw.end(), [](const QString& piece) {
    return std::all_of(piece.begin(), piece.end(), [](QChar c) { return IsLineBreak(c.unicode()); });
  });
}

std::optional<CompiledSource> CompileSource(RawPieces raw, const Scan& scan, const std::stop_token& stop) {
  PositionMap map;
  std::string text = analysedTextOf(raw, &map, stop);
  if (stop.stop_requested()) return std::nullopt;
  ResultsDocumentBuilder lines(map, text.size());
  CompiledSource compiled;
  {
    MarkResolver marks;
    KeptFindings kept;
    NoFindings ignored;
    FindingSink& findings = scan.linesAreFindings ? static_cast<FindingSink&>(ignored) : kept;
    if (Analyse(text, scan, {lines, marks, findings}, nullptr, stop).stopped) return std::nullopt;
    // What the scan read goes before the mark-up is made.
    std::string().swap(text);
    compiled.markUp = MarkUpInEditor(marks, map);
    compiled.markUp.findings = FindingsInEditor(std::move(kept.findings), map);
  }
  // The list's document is the largest part: made last, with little else
  // held. The lines have their places in the editor: the map goes too.
  map = PositionMap();
  if (stop.stop_requested()) return std::nullopt;
  compiled.results = MakeResultsDocument(std::move(lines), stop);
  if (!compiled.results || stop.stop_requested()) return std::nullopt;
  return compiled;
}

std::optional<WrittenFile> WriteSourcePage(RawPieces raw, const std::string& title, const std::string& path,
                                           const Scan& scan, const std::stop_token& stop) {
  const std::string text = analysedTextOf(raw, nullptr, stop);
  if (stop.stop_requested()) return std::nullopt;
  const std::optional<Analysis> analysis = Analyse(text, scan, {.places = true}, stop);
  if (!analysis) return std::nullopt;
  SafeFile file(path);
  if (file.isOpen()) {
    StoppableOutput out(file, stop);
    WriteHtmlPage({title, text, *analysis, scan.linesAreFindings}, out);
  }
  return CommitUnlessStopped(file, stop);
}
