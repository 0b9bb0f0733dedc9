#include "scan_if.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "analysis.h"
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

// The walk over a piece of the text. A skip that runs to the end of a piece
// goes on in the next: it is what the walk is in the middle of.
class IfScanner final : public Scanner {
 public:
  explicit IfScanner(const ScanOutput& output) : results_(output.lines), findings_(output.findings) {}

  void read(std::string_view piece, std::size_t base) override {
    text_ = piece;
    base_ = base;
    pos_ = 0;
    seen_ = kNothingSeen;
    resumeSkip();
    walk();
  }

  void finish() override { results_.addLine(kAnalysisComplete, {}); }

  OpenState open() const override { return {static_cast<std::uint8_t>(skip_), 0}; }
  void reopen(OpenState open) override { skip_ = static_cast<Skip>(open.kind); }

 private:
  enum class Skip : std::uint8_t { Nothing, Word, String, Comment };

  void resumeSkip() {
    switch (skip_) {
      case Skip::Nothing: break;
      case Skip::Word: pos_ = skipWord(0); break;
      case Skip::String:
        pos_ = 0;
        skipStrings();
        break;
      case Skip::Comment: pos_ = skipComment(0); break;
    }
  }

  void walk() {
    // The walk stops short of the last byte: it looks at a character and the
    // one after it. (The last byte of a piece but the last is a line feed,
    // which starts nothing.)
    while (pos_ + 1 < text_.size()) {
      pos_ = skipSteps(pos_);
      if (pos_ + 1 >= text_.size()) break;
      const char c = text_[pos_];
      const char d = text_[pos_ + 1];
      if (c == '#' || c == '.') {
        pos_ = skipWord(pos_ + 1);
      } else if (c == '"') {
        skipStrings();
      } else if (c == '/' && d == '/') {
        pos_ = nextLine(pos_ + 2);
      } else if (c == '/' && d == '*') {
        pos_ = skipComment(pos_ + 2);
      } else if (startsIf(pos_)) {
        // Lines that begin with "if" follow each other without a step between.
        do collectIf();
        while (startsIf(pos_));
      } else {
        ++pos_;
      }
    }
  }

  // The first position from `from` on that holds more than a step. The bytes
  // that may start something are found 64 at a time, and the walk goes from
  // one to the next of them while it stays within those 64.
  std::size_t skipSteps(std::size_t from) {
    const std::size_t last = text_.size() - 1;  // the walk never stands here
    while (true) {
      if (from < seen_ || from >= seen_ + Block64::kSize) {
        if (from + Block64::kSize > last) break;
        seen_ = from;
        starts_ = startsOf(Block64(text_.data() + from));
      }
      const std::uint64_t ahead = starts_ >> (from - seen_);
      if (ahead != 0) return from + static_cast<std::size_t>(std::countr_zero(ahead));
      from = seen_ + Block64::kSize;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    while (from < last && kStepsOnly[bytes[from]]) ++from;
    return from;
  }

  static std::uint64_t startsOf(const Block64& block) {
    return block.equalTo('#') | block.equalTo('.') | block.equalTo('"') | block.equalTo('/') | block.equalTo('i') |
           block.equalTo('I');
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
    // "!" makes a comparison, any other an assignment. Eight bytes at a time
    // while they last, which takes most lines in a word or two.
    bool assignment = false;
    bool comparison = false;
    const auto sign = [&](std::size_t at) {
      const char before = text_[at - 1];
      (before == '=' || before == '!' ? comparison : assignment) = true;
    };
    std::size_t cr = pos_ + 2;
    std::uint64_t crs = 0;  // the CRs of the word at cr
    for (; cr + 8 <= text_.size(); cr += 8) {
      const std::uint64_t word = LoadWord(text_.data() + cr);
      crs = BytesEqualTo(word, '\r');
      std::uint64_t signs = BytesEqualTo(word, '=');
      if (crs != 0) signs &= (crs & (~crs + 1)) - 1;  // those before the CR
      for (; signs != 0; signs &= signs - 1) sign(cr + static_cast<std::size_t>(std::countr_zero(signs)) / 8);
      if (crs != 0) break;
    }
    if (crs != 0) {
      cr += static_cast<std::size_t>(std::countr_zero(crs)) / 8;
    } else {
      while ((cr = FindEitherByte(text_, cr, '\r', '=')) < text_.size() && text_[cr] == '=') sign(cr++);
    }
    std::size_t end = text_.size();
    if (cr < text_.size()) {
      end = (cr - pos_) % 2 == 0 ? std::min(cr + 2, text_.size()) : cr + 1;
      if (end == cr + 2 && text_[cr + 1] == '=') assignment = true;  // the byte after the CR, after a CR
    }
    if (assignment && !comparison) {
      const SourceSpan line{base_ + pos_, cr - pos_};
      results_.addLine(text_.substr(pos_, end - pos_), line);
      findings_.addFinding({line, Rule::IfLineAssignment});
    }
    pos_ = cr + 2;
  }

  // Passes over the string that opens at pos_ (or goes on from the piece
  // before), and over every string that opens right after the one before
  // closes.
  void skipStrings() {
    do pos_ = endSkip(FindByte(text_, skip_ == Skip::String ? 0 : pos_ + 1, '"'), Skip::String);
    while (pos_ + 1 < text_.size() && text_[pos_] == '"');
  }

  // Skips a word: returns the position just after the first blank (a space
  // or NUL) from `from` on. A word skip that meets none runs into the NUL
  // after the end, which ends the walk.
  std::size_t skipWord(std::size_t from) { return endSkip(FindEitherByte(text_, from, ' ', '\0'), Skip::Word); }

  // The first byte of the line after the CR found from `from` on.
  std::size_t nextLine(std::size_t from) const {
    const std::size_t cr = FindByte(text_, from, '\r');
    return cr == text_.size() ? cr : cr + 2;
  }

  // Skips a comment: returns the position just after the first "*/" from
  // `from` on.
  std::size_t skipComment(std::size_t from) {
    skip_ = Skip::Nothing;
    for (std::size_t star = FindByte(text_, from, '*'); star != text_.size(); star = FindByte(text_, star + 1, '*'))
      if (star + 1 < text_.size() && text_[star + 1] == '/') return star + 2;
    skip_ = Skip::Comment;
    return text_.size();
  }

  // Ends a skip at what it found: returns the position just after it. When
  // it found nothing, returns the end of the piece and the skip goes on.
  std::size_t endSkip(std::size_t found, Skip skip) {
    skip_ = found == text_.size() ? skip : Skip::Nothing;
    return found == text_.size() ? found : found + 1;
  }

  std::string_view text_;  // the piece being walked
  std::size_t base_ = 0;   // its offset in the whole text
  std::size_t pos_ = 0;
  // The 64 bytes from seen_ on, and of them those that may start something.
  static constexpr std::size_t kNothingSeen = ~std::size_t{0} - Block64::kSize;
  std::size_t seen_ = kNothingSeen;
  std::uint64_t starts_ = 0;
  Skip skip_ = Skip::Nothing;
  LineSink& results_;
  FindingSink& findings_;
};

}  // namespace

constexpr Rule kIfLineRule[] = {Rule::IfLineAssignment};

const Scan kIfScan{
    .start = [](const ScanOutput& output) -> std::unique_ptr<Scanner> { return std::make_unique<IfScanner>(output); },
    .cuttable = true,
    .linesAreFindings = true,
    .rules = kIfLineRule,
};

void ScanIfConditions(TextPieces& text, LineSink& results, MarkSink& editor) {
  NoFindings noFindings;
  Analyse(text, kIfScan, {results, editor, noFindings});
}

void ScanIfConditions(std::string_view text, LineSink& results) {
  WholeText whole(text);
  NoMarks noMarks;
  ScanIfConditions(whole, results, noMarks);
}
