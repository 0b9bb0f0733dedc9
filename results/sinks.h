#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "text_pieces.h"

// The three things a scan reports (report lines, marks on the source and
// findings), and the small interfaces it reports them through. The window implements them on its widgets; the console tools and
// the tests implement them in memory or as streams.

// Where a report line comes from: a stretch of the analysed text, in 0-based
// bytes. The line that ends an analysis comes from nowhere.
struct SourceSpan {
  static constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();
  std::size_t start = kNowhere;
  std::size_t length = 0;
  bool somewhere() const { return start != kNowhere; }
  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

// The Results list: a scan adds its report lines here, in order, each with
// the span it comes from. The spans of a scan's lines begin in text order.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // Adds one line at the end. The line is a GB18030 byte string; it may hold
  // CR or LF bytes of its own, which the list shows as line breaks.
  virtual void addLine(std::string_view line, SourceSpan from) = 0;
  // Adds the line made of token followed by label, as most report lines are
  // ("x" and "   标识符"). A sink may take the two parts without joining
  // them first; by default they are joined and added as one line.
  virtual void addLabelledLine(std::string_view token, std::string_view label, SourceSpan from);
};

// A LineSink for callers that want no lines.
class NoLines final : public LineSink {
 public:
  void addLine(std::string_view, SourceSpan) override {}
  void addLabelledLine(std::string_view, std::string_view, SourceSpan) override {}
};

// What a mark does to the characters it covers.
enum class MarkKind : std::uint8_t { Navy, Green, Bold };

// The Source editor's mark-up. Offsets are 0-based bytes of the analysed
// text. Navy and green are colours: a later colour on a byte replaces an
// earlier one. Bold is a style of its own, which a colour leaves alone.
class MarkSink {
 public:
  virtual ~MarkSink() = default;
  virtual void mark(std::size_t start, std::size_t length, MarkKind kind) = 0;
};

// A MarkSink for callers that want no mark-up.
class NoMarks final : public MarkSink {
 public:
  void mark(std::size_t, std::size_t, MarkKind) override {}
};

// What a finding says, by rule. Each rule has a stable id, messages and help
// of its own (rules.h).
enum class Rule : std::uint8_t {
  IfLineAssignment,       // an if line that holds "=" but neither "==" nor "!=" (the heuristic)
  AssignmentInCondition,  // an assignment used as the truth value of a condition
  UnclosedString,         // a Pascal string constant not closed on its line
  UnclosedComment,        // a Pascal comment still open at the end of the text
  IllegalCharacter,       // a character that no Pascal token holds
};

// Something a scan points the user at: a stretch of the analysed text, in
// 0-based bytes, and what is wrong there.
struct Finding {
  SourceSpan at;
  Rule rule = Rule::IfLineAssignment;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// Where a scan's findings go. Findings come in the order of their starts, but
// for those at an offset the scan announced with mayReportAt() when it passed
// it: a comment still open at the end is found at its opener.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  virtual void addFinding(const Finding& finding) = 0;
  // The scan passes `offset` and may report a finding there later, or a line
  // that comes from there: a sink that needs the text around a place keeps
  // what it needs of it now.
  virtual void mayReportAt(std::size_t /*offset*/) {}
};

// A FindingSink for callers that want no findings.
class NoFindings final : public FindingSink {
 public:
  void addFinding(const Finding&) override {}
};

// The line that ends every analysis, "分析完毕！" in GB18030.
inline constexpr std::string_view kAnalysisComplete = "\xB7\xD6\xCE\xF6\xCD\xEA\xB1\xCF\xA3\xA1";
