#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "line_list.h"
#include "marks.h"
#include "scan.h"
#include "sinks.h"
#include "source_places.h"
#include "text_pieces.h"

// The one way from an analysed text to what a scan makes of it: the window's
// compile, the web page, the console tools and the benchmarks all go through
// here, and keep only what is their own (dialogs, options, printing).

// How a streamed analysis went.
struct AnalysisEnd {
  bool stopped = false;          // asked to stop: the reports end short, without "分析完毕！"
  bool onlyLineBreaks = true;    // the text held no character but line breaks (or none)
};

// How a large text is read on two cores, by a scan that is cuttable
// (Scan::cuttable). Past `from` bytes, the pieces after the one being read
// are read at the same time on a second thread, each from a guess of what is
// open at its start, into memory; once the piece before one is done, its
// reports go to the output in order when the guess was right, and it is read
// again from what is really open when it was not. The reports are the same,
// byte for byte, as on one core. Where the reports are so many that telling
// them from memory costs about as much as reading the piece (a report every
// few bytes), the rest is read on one core.
struct TwoCores {
  // Where it pays: a thread and the copies of the pieces cost less than the
  // time saved.
  static constexpr std::size_t kFrom = std::size_t{4} << 20;
  static constexpr std::size_t kNever = static_cast<std::size_t>(-1);
  std::size_t from = kFrom;
  // Also when the pieces do not last (TextPieces::piecesLast) and must be
  // copied: a text still being built on a thread of its own, which then
  // takes the second core. Measured on the console tools, it does not pay
  // there.
  bool evenWhenCopied = false;
  // The second thread takes every piece, each from the guess that nothing is
  // open: what tests use to have every guess confirmed.
  bool guessEveryPiece = false;
};

// Reads text a piece at a time into a new scanner of `scan`, which reports to
// `output` as it reads (from the thread that calls, in the order of one
// core). Each piece goes to `places` first, when given, so that a printer
// can find the places of what is reported while the piece is still there; an
// offset the scan announces (FindingSink::mayReportAt) is held there. Looks
// at `stop` between two pieces.
AnalysisEnd Analyse(TextPieces& text, const Scan& scan, const ScanOutput& output, PlaceFinder* places = nullptr,
                    const std::stop_token& stop = {}, TwoCores cores = {});

// The same on a whole text, read in pieces of about a megabyte cut after line
// breaks, so that a request to stop is seen soon.
AnalysisEnd Analyse(std::string_view text, const Scan& scan, const ScanOutput& output, PlaceFinder* places = nullptr,
                    const std::stop_token& stop = {}, TwoCores cores = {});

// Everything a scan made of a whole text.
struct Analysis {
  LineList lines;                 // every report line with its span, "分析完毕！" last
  MarkResolver marks;             // the mark-up, resolved
  std::vector<Finding> findings;  // in the order the scan gave them
  // With places asked for: where each line and each finding begins, as a
  // user sees it; {0, 0} for a line from nowhere.
  std::vector<SourcePlace> linePlaces;
  std::vector<SourcePlace> findingPlaces;
};

struct AnalysisOptions {
  bool places = false;
  TwoCores cores = {};
};

// The analysis of a whole text; std::nullopt when `stop` was requested
// before it was done.
//   Analyse("x:=1;\r\n", kPascalScan)->lines  ->  "x   标识符", ":=   赋值运算符", "1   常数", ";   分隔符", "分析完毕！"
std::optional<Analysis> Analyse(std::string_view text, const Scan& scan, AnalysisOptions options = {},
                                const std::stop_token& stop = {});
