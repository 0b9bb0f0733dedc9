#include "scan_if.h"

#include <array>
#include <algorithm>
#include <cstring>

#include "blank.h"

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

// A collected text is reported when it holds "=" and neither "==" nor "!=".
bool looksLikeAssignment(std::string_view collected) {
  bool sawAssignment = false;
  for (std::size_t i = collected.find('='); i != std::string_view::npos; i = collected.find('=', i + 1)) {
    const char before = i > 0 ? collected[i - 1] : '\0';
    const char after = i + 1 < collected.size() ? collected[i + 1] : '\0';
    if (before == '=' || before == '!' || after == '=') return false;
    sawAssignment = true;
  }
  return sawAssignment;
}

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
      } else if (c == '#' || c == '.') {
        pos_ = afterBlank(pos_ + 1);
      } else if (c == '"') {
        pos_ = after(find('"', pos_ + 1));
      } else if (c == '/' && d == '/') {
        pos_ = nextLine(pos_ + 2);
      } else if (c == '/' && d == '*') {
        pos_ = afterCommentEnd(pos_ + 2);
      } else if ((c == 'i' || c == 'I') && (d == 'f' || d == 'F')) {
        collectIf();
      } else {
        ++pos_;
      }
    }
    results_.addLine(kAnalysisComplete);
  }

 private:
  static constexpr std::size_t kEnd = std::string_view::npos;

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

  // Takes the "if" at pos_ to the end of its line, reports it when it looks
  // like an assignment, and goes on at the next line. After the "if" the bytes
  // are taken two at a time until a pair holds the CR, so the text ends with
  // CR LF when the CR opens its pair and with the CR alone when it closes it.
  void collectIf() {
    const std::size_t cr = find('\r', pos_ + 2);
    std::size_t end = text_.size();
    if (cr != kEnd) end = (cr - pos_) % 2 == 0 ? std::min(cr + 2, text_.size()) : cr + 1;
    const std::string_view collected = text_.substr(pos_, end - pos_);
    if (looksLikeAssignment(collected)) results_.addLine(collected);
    pos_ = cr == kEnd ? text_.size() : cr + 2;
  }

  // Just after the first blank (a space or NUL) from `from` on; a word skip
  // that meets none runs into the NUL after the end, which ends the walk.
  std::size_t afterBlank(std::size_t from) const {
    std::size_t blank = find(' ', from);
    const std::size_t nul = find('\0', from, blank == kEnd ? text_.size() : blank);
    if (nul != kEnd) blank = nul;
    return after(blank);
  }

  // The first byte of the line after the CR found from `from` on.
  std::size_t nextLine(std::size_t from) const {
    const std::size_t cr = find('\r', from);
    return cr == kEnd ? text_.size() : cr + 2;
  }

  // Just after the first "*/" from `from` on.
  std::size_t afterCommentEnd(std::size_t from) const {
    for (std::size_t star = find('*', from); star != kEnd; star = find('*', star + 1))
      if (star + 1 < text_.size() && text_[star + 1] == '/') return star + 2;
    return text_.size();
  }

  std::size_t after(std::size_t found) const { return found == kEnd ? text_.size() : found + 1; }

  // The first c in text_[from, to), or kEnd.
  std::size_t find(char c, std::size_t from, std::size_t to = kEnd) const {
    if (to == kEnd) to = text_.size();
    if (from >= to) return kEnd;
    const void* hit = std::memchr(text_.data() + from, c, to - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : kEnd;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  LineSink& results_;
};

}  // namespace

void ScanIfConditions(std::string_view text, LineSink& results) { IfScanner(text, results).run(); }

void ScanIfConditions(std::string_view text, LineSink& results, MarkSink&) { ScanIfConditions(text, results); }
