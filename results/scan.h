#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "sinks.h"

// A scan: what reads the analysed text a piece at a time and reports lines,
// marks and findings. The Pascal token scan and the C checks are scans; the
// analysis (analysis.h) drives them.

// Where a scan's reports go.
struct ScanOutput {
  LineSink& lines;
  MarkSink& marks;
  FindingSink& findings;
};

// What a scan has open at the start of a line: nothing, or one thing with the
// offset of what opened it (a comment, a string that may run over lines). The
// kind is the scan's own; 0 is nothing.
struct OpenState {
  std::uint8_t kind = 0;
  std::size_t start = 0;
  bool nothing() const { return kind == 0; }
  friend bool operator==(const OpenState&, const OpenState&) = default;
};

// One scan of one text, fed a piece at a time, each piece whole lines.
class Scanner {
 public:
  virtual ~Scanner() = default;
  // Reads the next piece of the text, which lies at `base` in the whole text.
  // Every piece but the last ends with CR LF.
  virtual void read(std::string_view piece, std::size_t base) = 0;
  // The text has ended: reports what is still open, then "分析完毕！".
  virtual void finish() = 0;
  // What is open now, at the end of the last piece read.
  virtual OpenState open() const = 0;
  // Goes on as if `open` were open: for a piece read again from the state
  // the piece before it really ended in.
  virtual void reopen(OpenState open) = 0;
};

// A scan as a program's profile names it.
struct Scan {
  // A scanner that reports to `output`, which outlives it.
  std::unique_ptr<Scanner> (*start)(const ScanOutput& output);
  // True when what is open at the start of a line is all that a scanner
  // carries from one line to the next: then a text may be cut at line
  // breaks, the pieces read at the same time each from a guessed state, and
  // a piece whose guess was wrong read again, with the same reports.
  bool cuttable = false;
  // True when every report line but the last is a finding at the line's own
  // span, and there are no other findings: the printers then tell the lines
  // alone.
  bool linesAreFindings = false;
  // The rules of the findings it may report.
  std::span<const Rule> rules;
};
