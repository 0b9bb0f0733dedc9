#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "analysis.h"
#include "scan_if.h"
#include "scan_pascal.h"
#include "source_places.h"
#include "support.h"

// A cuttable scan read on two cores, the pieces ahead read from a guess of
// what is open, reports what it reports on one core, in the same order.

namespace {

// Everything a scan told, in the order it told it, each with the place of
// where it comes from: one record per call, so that a report out of order,
// missing or twice shows.
class Told final : public LineSink, public MarkSink, public FindingSink {
 public:
  explicit Told(PlaceFinder& places) : places_(places) {}
  void addLine(std::string_view line, SourceSpan from) override { add("line", line, from); }
  void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) override {
    add("line", std::string(token).append(label), from);
  }
  void mark(std::size_t start, std::size_t length, MarkKind kind) override {
    reports.push_back("mark " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(start) + "+" +
                      std::to_string(length));
  }
  void addFinding(const Finding& finding) override {
    add("finding " + std::to_string(static_cast<int>(finding.rule)), "", finding.at);
  }
  void mayReportAt(std::size_t offset) override { reports.push_back("may report at " + std::to_string(offset)); }

  std::vector<std::string> reports;

 private:
  void add(std::string_view what, std::string_view text, SourceSpan from) {
    std::string report = std::string(what) + " [" + std::string(text) + "]";
    if (from.somewhere()) {
      const SourcePlace place = places_.placeOf(from.start);
      report += " at " + std::to_string(from.start) + "+" + std::to_string(from.length) + " line " +
                std::to_string(place.line) + " column " + std::to_string(place.column);
    }
    reports.push_back(report);
  }
  PlaceFinder& places_;
};

// The same pieces as PieceList, but lasting as long as the text: the reading
// may keep them without copies.
class LastingPieces final : public TextPieces {
 public:
  LastingPieces(std::string_view text, const std::vector<std::size_t>& cuts) : pieces_(text, cuts) {}
  std::string_view next() override { return pieces_.next(); }
  bool piecesLast() const override { return true; }

 private:
  PieceList pieces_;
};

enum class Reading { OneCore, TwoCores, EveryPieceGuessed, EveryPieceGuessedLasting };

struct Result {
  std::vector<std::string> reports;
  bool stopped;
};

Result analyse(const Scan& scan, std::string_view text, const std::vector<std::size_t>& cuts, Reading reading,
               const std::stop_token& stop = {}) {
  PlaceFinder places;
  Told told(places);
  TwoCores cores{.from = 0, .evenWhenCopied = true};
  if (reading == Reading::OneCore) cores.from = TwoCores::kNever;
  if (reading == Reading::EveryPieceGuessed || reading == Reading::EveryPieceGuessedLasting)
    cores.guessEveryPiece = true;
  AnalysisEnd end;
  if (reading == Reading::EveryPieceGuessedLasting) {
    LastingPieces pieces(text, cuts);
    end = Analyse(pieces, scan, {told, told, told}, &places, stop, cores);
  } else {
    PieceList pieces(text, cuts);
    end = Analyse(pieces, scan, {told, told, told}, &places, stop, cores);
  }
  return {told.reports, end.stopped};
}

// A source made of random fragments, many of which open something that runs
// over lines ("{", "(*", "/*") or that a line feed ends (strings, "//").
std::string randomSource(std::mt19937& random, const std::vector<std::string>& fragments, std::size_t count) {
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  for (std::size_t i = 0; i < count; ++i) text += fragments[pick(random)];
  return text + "\r\n";
}

// Cuts after each CR LF with the chance `share`.
std::vector<std::size_t> randomCuts(std::mt19937& random, std::string_view text, double share) {
  std::vector<std::size_t> cuts;
  std::bernoulli_distribution cut(share);
  for (const std::size_t lineFeed : LineEndsOf(text))
    if (lineFeed + 1 < text.size() && cut(random)) cuts.push_back(lineFeed);
  return cuts;
}

// What the one-core scan has open at each cut: the kinds seen.
std::set<int> openAtCuts(const Scan& scan, std::string_view text, const std::vector<std::size_t>& cuts) {
  NoLines noLines;
  NoMarks noMarks;
  NoFindings noFindings;
  const std::unique_ptr<Scanner> scanner = scan.start({noLines, noMarks, noFindings});
  std::set<int> kinds;
  PieceList pieces(text, cuts);
  std::size_t base = 0;
  for (std::string_view piece = pieces.next(); !piece.empty(); base += piece.size(), piece = pieces.next()) {
    scanner->read(piece, base);
    kinds.insert(scanner->open().kind);
  }
  return kinds;
}

struct ScanCase {
  const char* name;
  const Scan* scan;
  std::vector<std::string> fragments;
  std::set<int> openKinds;  // what must be open at some cut, nothing (0) included
};

const std::vector<ScanCase>& scanCases() {
  static const std::vector<ScanCase> cases = {
      {"Pascal",
       &kPascalScan,
       {"{", "}", "(*", "*)", "(*)", "//", "'", "''", "\"", "begin", "end", "x1", "12", "3.5e+2", ":=", "<>", ";", ".",
        "$", "#", "@", " ", "\t", "\r\n", "\r\n", "\r\n", "\r", "\n", "\xD6\xD0", "\x81\x30\x81\x30"},
       {0, 1, 3}},  // nothing, "(*", "{"
      {"C if lines",
       &kIfScan,
       {"if", "if (a = b)", "while", "=", "==", "!=", "(", ")", "\"", "'", "\\", "/*", "*/", "//", "#", "#define",
        "x", " ", "\r\n", "\r\n", "\r\n", "\\\r\n", "\xD6\xD0", ";"},
       {0, 1, 2, 3}},  // nothing, a word spliced over lines, a string, a comment
  };
  return cases;
}

TEST(TwoCores, RandomSourcesCutAtRandomLineBreaksReportAsOnOneCore) {
  for (const ScanCase& scanCase : scanCases()) {
    SCOPED_TRACE(scanCase.name);
    std::mt19937 random(20261217);
    std::set<int> openSeen;
    for (std::size_t round = 0; round < 150; ++round) {
      const std::string text = randomSource(random, scanCase.fragments, 50 + round * 20);
      const double share = std::uniform_real_distribution<double>(0.05, 1.0)(random);
      const std::vector<std::size_t> cuts = randomCuts(random, text, share);
      for (const int kind : openAtCuts(*scanCase.scan, text, cuts)) openSeen.insert(kind);
      const Result one = analyse(*scanCase.scan, text, cuts, Reading::OneCore);
      ASSERT_FALSE(one.stopped);
      for (const Reading reading : {Reading::TwoCores, Reading::EveryPieceGuessed, Reading::EveryPieceGuessedLasting}) {
        SCOPED_TRACE("round " + std::to_string(round) + ", reading " + std::to_string(static_cast<int>(reading)) +
                     ", text " + ::testing::PrintToString(text));
        const Result two = analyse(*scanCase.scan, text, cuts, reading);
        ASSERT_FALSE(two.stopped);
        ASSERT_EQ(two.reports, one.reports);
      }
    }
    // The cuts fell inside every kind of open thing.
    EXPECT_EQ(openSeen, scanCase.openKinds);
  }
}

// Written out: a comment opened on the first line and never closed, cut at
// every line. Every guess that nothing is open is wrong, and every piece is
// read again: each line navy, its CR LF included.
TEST(TwoCores, CommentNeverClosedReportsAsOnOneCore) {
  const std::string text = "{ open\r\nbegin x := 'a' end;\r\n(* inner *) // not a closer\r\nlast 12\r\n";
  const std::vector<std::size_t> cuts = LineEndsOf(text);
  const Result two = analyse(kPascalScan, text, cuts, Reading::EveryPieceGuessed);
  // The opener is announced as it is passed, and found unclosed at the end,
  // its place held since its piece went.
  EXPECT_EQ(two.reports, (std::vector<std::string>{
                             "mark 0 0+8",
                             "may report at 0",
                             "mark 0 8+21",
                             "mark 0 29+29",
                             "mark 0 58+9",
                             "finding 3 [] at 0+1 line 1 column 1",
                             "line [" + Gbk("分析完毕！") + "]",
                         }));
}

// Written out: a comment closed in the second piece, the third piece guessed
// right and told from memory, with the places of its lines.
TEST(TwoCores, PieceAfterAClosedCommentIsToldWithItsPlaces) {
  const std::string text = "(* a\r\n*) x\r\ny;\r\n";
  const Result two = analyse(kPascalScan, text, LineEndsOf(text), Reading::EveryPieceGuessed);
  EXPECT_EQ(two.reports, (std::vector<std::string>{
                             "mark 0 0+6",
                             "may report at 0",
                             "mark 0 6+2",
                             "line [x" + Gbk("   标识符") + "] at 9+1 line 2 column 4",
                             "line [y" + Gbk("   标识符") + "] at 12+1 line 3 column 1",
                             "line [;" + Gbk("   分隔符") + "] at 13+1 line 3 column 2",
                             "line [" + Gbk("分析完毕！") + "]",
                         }));
}

// A stop asked while the second thread reads ahead ends the reading short,
// without "分析完毕！", and without waiting for the rest.
TEST(TwoCores, StopAskedMidwayEndsShort) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "begin x := 1 end;\r\n";
  const std::vector<std::size_t> cuts = LineEndsOf(text);

  class StoppingLines final : public LineSink {
   public:
    explicit StoppingLines(std::stop_source& stop) : stop_(stop) {}
    void addLine(std::string_view, SourceSpan) override {
      if (++count == 100) stop_.request_stop();
    }
    std::size_t count = 0;

   private:
    std::stop_source& stop_;
  };
  for (const bool guessEveryPiece : {false, true}) {
    std::stop_source stop;
    StoppingLines lines(stop);
    NoMarks noMarks;
    NoFindings noFindings;
    PieceList pieces(text, cuts);
    const AnalysisEnd end = Analyse(pieces, kPascalScan, {lines, noMarks, noFindings}, nullptr, stop.get_token(),
                                    {.from = 0, .evenWhenCopied = true, .guessEveryPiece = guessEveryPiece});
    EXPECT_TRUE(end.stopped);
    // Each piece is a line of six tokens: the piece that reached 100 ends.
    EXPECT_EQ(lines.count, 102U);
  }
}

// Below the size where a second core pays, one core reads: the same reports
// whichever way, checked here on a text past it.
TEST(TwoCores, TextPastTheSizeWhereItPaysReportsAsOnOneCore) {
  std::string text;
  while (text.size() < TwoCores::kFrom + (std::size_t{3} << 20))
    text += "{ a comment\r\nover lines } begin x := 'it''s'; (* and\r\n another *) y := 12 end;\r\n";
  LineList one;
  LineList two;
  NoMarks noMarks;
  NoFindings noFindings;
  Analyse(text, kPascalScan, {one, noMarks, noFindings}, nullptr, {}, {.from = TwoCores::kNever});
  Analyse(text, kPascalScan, {two, noMarks, noFindings});
  ASSERT_EQ(two.size(), one.size());
  EXPECT_TRUE(two.toVector() == one.toVector());
}

}  // namespace
