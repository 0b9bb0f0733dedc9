#include "scan_if.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "blank.h"
#include "byte_search.h"

namespace {

// Bytes at which the walk only steps on: blanks, and every character that
// starts nothing. Only "#", ".", the double quote, "/" and "i" or "I" may.
constexpr std::array<bool, 256> kStepsOnly = [] {
  std::array<bool, 256> steps{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const bool startsSomething = ch == '#' || ch == '.' || ch == '"' || ch == '/' || ch == 'i' || ch == 'I';
    steps[static_cast<std::size_t>(c)] = IsBlank(ch) || !startsSomething;
  }
  return steps;
}();

class IfScanner {
 public:
  IfScanner(std::string_view text, LineSink& results) : text_(text), results_(results) {}

  void run() {
    // The walk stops short of the last byte: it looks at a character and the
    // one after it.
    while (pos_ + 1 < text_.size()) {
      pos_ = skipSteps(pos_);
      if (pos_ + 1 >= text_.size()) break;
      const char c = text_[pos_];
      const char d = text_[pos_ + 1];
      if (c == '#' || c == '.') {
        pos_ = afterBlank(pos_ + 1);
      } else if (c == '"') {
        skipStrings();
      } else if (c == '/' && d == '/') {
        pos_ = nextLine(pos_ + 2);
      } else if (c == '/' && d == '*') {
        pos_ = afterCommentEnd(pos_ + 2);
      } else if (startsIf(pos_)) {
        // Lines that begin with "if" follow each other without a step between.
        do collectIf();
        while (startsIf(pos_));
      } else {
        ++pos_;
      }
    }
    results_.addLine(kAnalysisComplete);
  }

 private:
  // The first position from `from` on that holds more than a step.
  std::size_t skipSteps(std::size_t from) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t last = text_.size() - 1;  // the walk never stands here
    while (from + 4 <= last && kStepsOnly[bytes[from]] && kStepsOnly[bytes[from + 1]] &&
           kStepsOnly[bytes[from + 2]] && kStepsOnly[bytes[from + 3]])
      from += 4;
    while (from < last && kStepsOnly[bytes[from]]) ++from;
    return from;
  }

  // True when the walk, standing at `at`, meets an "if" (in any case).
  bool startsIf(std::size_t at) const {
    return at + 1 < text_.size() && (text_[at] == 'i' || text_[at] == 'I') &&
           (text_[at + 1] == 'f' || text_[at + 1] == 'F');
  }

  // Takes the "if" at pos_ to the end of its line, reports it when it looks
  // like an assignment, and goes on at the next line. After the "if" the bytes
  // are taken two at a time until a pair holds the CR, so the text ends with
  // CR LF when the CR opens its pair and with the CR alone when it closes it.
  void collectIf() {
    // The line's CR, and on the way its "=" signs: one that follows "=" or
    // "!" makes a comparison, any other an assignment.
    bool assignment = false;
    bool comparison = false;
    std::size_t cr = pos_ + 2;
    while ((cr = FindEitherByte(text_, cr, '\r', '=')) < text_.size() && text_[cr] == '=') {
      const char before = text_[cr - 1];
      (before == '=' || before == '!' ? comparison : assignment) = true;
      ++cr;
    }
    std::size_t end = text_.size();
    if (cr < text_.size()) {
      end = (cr - pos_) % 2 == 0 ? std::min(cr + 2, text_.size()) : cr + 1;
      if (end == cr + 2 && text_[cr + 1] == '=') assignment = true;  // the byte after the CR, after a CR
    }
    if (assignment && !comparison) results_.addLine(text_.substr(pos_, end - pos_));
    pos_ = cr + 2;
  }

  // Passes over the string that opens at pos_, and over every string that
  // opens right after the one before closes.
  void skipStrings() {
    do pos_ = after(FindByte(text_, pos_ + 1, '"'));
    while (pos_ + 1 < text_.size() && text_[pos_] == '"');
  }

  // Just after the first blank (a space or NUL) from `from` on; a word skip
  // that meets none runs into the NUL after the end, which ends the walk.
  std::size_t afterBlank(std::size_t from) const { return after(FindEitherByte(text_, from, ' ', '\0')); }

  // The first byte of the line after the CR found from `from` on.
  std::size_t nextLine(std::size_t from) const {
    const std::size_t cr = FindByte(text_, from, '\r');
    return cr == text_.size() ? cr : cr + 2;
  }

  // Just after the first "*/" from `from` on.
  std::size_t afterCommentEnd(std::size_t from) const {
    for (std::size_t star = FindByte(text_, from, '*'); star != text_.size(); star = FindByte(text_, star + 1, '*'))
      if (star + 1 < text_.size() && text_[star + 1] == '/') return star + 2;
    return text_.size();
  }

  std::size_t after(std::size_t found) const { return found == text_.size() ? found : found + 1; }

  std::string_view text_;
  std::size_t pos_ = 0;
  LineSink& results_;
};

}  // namespace

void ScanIfConditions(std::string_view text, LineSink& results) { IfScanner(text, results).run(); }

void ScanIfConditions(std::string_view text, LineSink& results, MarkSink&) { ScanIfConditions(text, results); }
