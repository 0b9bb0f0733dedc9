#include "scan_pascal.h"

#include <cstdint>
#include <string>

#include "analysis.h"
#include "byte_search.h"
#include "char_class.h"
#include "keywords.h"
#include "labels.h"

namespace {

namespace label = pascal_label;

// The lines of the operators and separators, made once so that each is
// added in one piece: "(   运算符", ",   分隔符", ":=   赋值运算符", ...
class CharLines {
 public:
  CharLines() {
    for (char c : std::string_view("()*+-<>=/")) set(c, label::kOperator);
    for (char c : std::string_view(",;")) set(c, label::kSeparator);
  }
  std::string_view operator[](char c) const { return lines_[static_cast<unsigned char>(c)]; }

  const std::string lessEqual = std::string("<=").append(label::kComparison);
  const std::string greaterEqual = std::string(">=").append(label::kComparison);
  const std::string notEqual = std::string("<>").append(label::kOperator);
  const std::string assignment = std::string(":=").append(label::kAssignment);

 private:
  void set(char c, std::string_view label) { lines_[static_cast<unsigned char>(c)] = std::string(1, c).append(label); }
  std::string lines_[256];
};

const CharLines& charLines() {
  static const CharLines lines;
  return lines;
}

// The bytes of the character that starts at text[i]: 1 for an ASCII byte,
// else the length of a GB18030 character by its shape, two bytes or four
// (a lone byte when the shape is not one, so that a line break is never part
// of a character).
//   "\xD6\xD0" -> 2     "\x81\x30\x81\x30" -> 4     "\x81\x30\r\n" -> 1     "\x80" -> 1
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t j) { return j < text.size() ? static_cast<unsigned char>(text[j]) : 0u; };
  const auto lead = [](unsigned b) { return b >= 0x81 && b <= 0xFE; };
  const auto digit = [](unsigned b) { return b >= 0x30 && b <= 0x39; };
  if (!lead(at(i))) return 1;
  const unsigned second = at(i + 1);
  if (second >= 0x40 && second <= 0xFE && second != 0x7F) return 2;
  if (digit(second) && lead(at(i + 2)) && digit(at(i + 3))) return 4;
  return 1;
}

// Colours `length` characters of the editor from `start`, navy or green.
void MarkChar(MarkSink& editor, std::size_t start, std::size_t length, MarkKind color) {
  editor.mark(start, length, color);
}

// The scan reads each token whole, as soon as its first character is seen: a
// word, a number, a string constant, an operator of one or two characters.
// A token that reaches the end of the text gives no line. Only a comment can
// stay open from one step to the next, and from one piece of the text to the
// next: it is what is open.
class PascalScanner final : public Scanner {
 public:
  explicit PascalScanner(const ScanOutput& output)
      : results_(output.lines), editor_(output.marks), findings_(output.findings) {}

  void read(std::string_view piece, std::size_t base) override {
    text_ = piece;
    base_ = base;
    pos_ = 0;
    characterEnd_ = 0;
    scanPiece();
    // A comment still open may be reported at its opener once the text ends.
    if ((open_.kind == Open::ParenComment || open_.kind == Open::BraceComment) && open_.start >= base_)
      findings_.mayReportAt(open_.start);
  }

  // A "(*" or brace comment still open is an error at its opener; a "//"
  // comment ends with the text as it would with its line.
  void finish() override {
    if (open_.kind == Open::ParenComment) findings_.addFinding({{open_.start, 2}, Rule::UnclosedComment});
    if (open_.kind == Open::BraceComment) findings_.addFinding({{open_.start, 1}, Rule::UnclosedComment});
    results_.addLine(kAnalysisComplete, {});
  }

  OpenState open() const override { return {open_.kind, open_.start}; }
  void reopen(OpenState open) override { open_ = {static_cast<Open::Kind>(open.kind), open.start}; }

 private:
  // What is open between two steps: a comment, or nothing. Comments do not
  // nest, so one value says which, with the offset of its opener.
  struct Open {
    enum Kind : std::uint8_t { Nothing, ParenComment, LineComment, BraceComment };
    Kind kind = Nothing;
    std::size_t start = 0;  // the "(" of "(*", the first "/" of "//", or the "{"
  };

  void scanPiece() {
    // A comment opened is read on at once, to its closer or to the piece's
    // end: only one from the piece before is open at a token's start.
    if (open_.kind != Open::Nothing) readComment(pos_);
    while (!atEnd()) {
      const std::size_t start = pos_;
      const char c = advance();
      // One look at the class table sends letters, digits and blanks, most
      // of the text, on their way; the rest are told apart by the switch.
      const std::uint8_t kind = pascal_class::of(c);
      if (kind == pascal_class::Letter) {
        readWord(start);
        continue;
      }
      if (kind == pascal_class::Digit) {
        readNumber(start);
        continue;
      }
      if (kind == pascal_class::Blank) {
        pos_ = BlankRunEnd(text_, pos_);
        continue;
      }
      switch (c) {
        case '(':
          if (match('*'))
            openComment(Open::ParenComment, start);
          else
            addLine(charLines_[c], start);
          break;
        case '/':
          if (match('/'))
            openComment(Open::LineComment, start);
          else
            addLine(charLines_[c], start);
          break;
        case '{': openComment(Open::BraceComment, start); break;
        case '}':  // closes no comment
          addLine(label::kBraceLine, start);
          reportIllegal(start);
          break;
        case '\'': readString(start); break;
        case '<':
          if (match('='))
            addLine(charLines_.lessEqual, start);
          else if (match('>'))
            addLine(charLines_.notEqual, start);
          else
            addLine(charLines_[c], start);
          break;
        case '>':
          if (match('='))
            addLine(charLines_.greaterEqual, start);
          else
            addLine(charLines_[c], start);
          break;
        case ':':
          if (match('='))
            addLine(charLines_.assignment, start);
          else
            addLine(label::kColonLine, start);
          break;
        case ')':
        case '*':
        case '+':
        case '-':
        case '=':
        case ',':
        case ';': addLine(charLines_[c], start); break;
        default:  // anything else passes without a line: ".", "[", "_", a form feed, "?", a Chinese character
          if (kind == pascal_class::Illegal) reportIllegal(start);
          break;
      }
    }
  }

  // A character that no token holds, reported once at its first byte: the
  // other bytes of a Chinese character pass in silence. They are read on as
  // bytes of their own all the same, so that a second byte "{" still opens
  // a comment.
  void reportIllegal(std::size_t start) {
    if (start < characterEnd_) return;
    characterEnd_ = start + CharacterLength(text_, start);
    findings_.addFinding({span(start, characterEnd_), Rule::IllegalCharacter});
  }

  bool atEnd() const { return pos_ >= text_.size(); }
  char advance() { return text_[pos_++]; }
  bool match(char expected) {
    if (atEnd() || text_[pos_] != expected) return false;
    ++pos_;
    return true;
  }

  // A run of digits: a number, green. A letter right after it starts a word
  // of its own.
  void readNumber(std::size_t start) {
    pos_ = DigitRunEnd(text_, pos_);
    MarkChar(editor_, base_ + start, pos_ - start, MarkKind::Green);
    if (!atEnd()) addLine(token(start), label::kConstant, span(start, pos_));
  }

  // Letters and digits: a keyword, bold, or an identifier.
  void readWord(std::size_t start) {
    pos_ = AlphaNumericRunEnd(text_, pos_);
    if (atEnd()) return;
    const std::string_view word = token(start);
    if (IsKeyword(word)) {
      editor_.mark(base_ + start, word.size(), MarkKind::Bold);
      addLine(word, label::kKeyword, span(start, pos_));
    } else {
      addLine(word, label::kIdentifier, span(start, pos_));
    }
  }

  // A string constant, green: the next quote closes it with a string-constant
  // line; a line feed that comes first reports it whole, opening quote and
  // CR included, as wrongly quoted, and stays uncoloured. A string that is
  // not closed on its line is an error from its quote to the line's CR, the
  // end of the text included.
  void readString(std::size_t quote) {
    const std::size_t stop = FindEitherByte(text_, pos_, '\'', '\n');
    if (stop == text_.size() || text_[stop] == '\n') {
      MarkChar(editor_, base_ + quote, stop - quote, MarkKind::Green);
      const std::size_t lineEnd = stop > quote + 1 && text_[stop - 1] == '\r' ? stop - 1 : stop;
      findings_.addFinding({span(quote, lineEnd), Rule::UnclosedString});
      if (stop == text_.size()) {
        pos_ = stop;
        return;
      }
      addLine(text_.substr(quote, stop - quote), label::kBadString, span(quote, lineEnd));
      pos_ = stop + 1;
    } else {
      MarkChar(editor_, base_ + quote, stop + 1 - quote, MarkKind::Green);
      addLine(text_.substr(quote + 1, stop - quote - 1), label::kString, span(quote, stop + 1));
      pos_ = stop + 1;
    }
  }

  void openComment(Open::Kind kind, std::size_t start) {
    open_ = {kind, base_ + start};
    readComment(start);
  }

  // Reads the open comment on from pos_, colouring it navy from markFrom, up
  // to its closer: "}" for a brace comment, "*)" whose "*" is not the
  // opener's for a "(*" comment (so "(*)" stays open), and the line feed,
  // uncoloured, for a "//" comment. Quotes and other openers inside change
  // nothing. Without its closer it runs to the end of the piece, and on in
  // the next.
  void readComment(std::size_t markFrom) {
    std::size_t close = text_.size();
    std::size_t markTo = text_.size();
    switch (open_.kind) {
      case Open::BraceComment:
        close = FindByte(text_, pos_, '}');
        if (close != text_.size()) markTo = close + 1;
        break;
      case Open::LineComment:
        close = markTo = FindByte(text_, pos_, '\n');
        break;
      case Open::ParenComment: {
        // The ")" of the closer lies after the opener's "*" and the closer's
        // own; a piece begins after a line feed, never a "*".
        const std::size_t earliest = std::max(base_ + pos_, open_.start + 3) - base_;
        for (close = FindByte(text_, earliest, ')'); close != text_.size() && (close == 0 || text_[close - 1] != '*');
             close = FindByte(text_, close + 1, ')')) {
        }
        if (close != text_.size()) markTo = close + 1;
        break;
      }
      case Open::Nothing: break;
    }
    MarkChar(editor_, base_ + markFrom, markTo - markFrom, MarkKind::Navy);
    if (close == text_.size()) {
      pos_ = text_.size();
    } else {
      pos_ = close + 1;
      open_ = {};
    }
  }

  std::string_view token(std::size_t start) const { return text_.substr(start, pos_ - start); }
  // The stretch [begin, end) of the piece, in offsets of the whole text.
  SourceSpan span(std::size_t begin, std::size_t end) const { return {base_ + begin, end - begin}; }

  // A line for the operator or separator that starts at `start` and ends at pos_.
  void addLine(std::string_view line, std::size_t start) { results_.addLine(line, span(start, pos_)); }
  void addLine(std::string_view token, std::string_view label, SourceSpan from) {
    results_.addLabelledLine(token, label, from);
  }

  // Input: the piece being read, and what is open from the pieces before.
  std::string_view text_;
  std::size_t base_ = 0;  // the offset of text_ in the whole text
  std::size_t pos_ = 0;   // the next character of text_ to read
  std::size_t characterEnd_ = 0;  // the end of the last illegal character reported, in text_
  Open open_;

  // Output.
  LineSink& results_;
  MarkSink& editor_;
  FindingSink& findings_;
  const CharLines& charLines_ = charLines();
};

}  // namespace

constexpr Rule kLexicalErrors[] = {Rule::UnclosedString, Rule::UnclosedComment, Rule::IllegalCharacter};

const Scan kPascalScan{
    .start = [](const ScanOutput& output) -> std::unique_ptr<Scanner> { return std::make_unique<PascalScanner>(output); },
    .cuttable = true,
    .rules = kLexicalErrors,
};

void ScanPascal(TextPieces& text, LineSink& results, MarkSink& editor) {
  NoFindings noFindings;
  Analyse(text, kPascalScan, {results, editor, noFindings});
}

void ScanPascal(std::string_view text, LineSink& results, MarkSink& editor) {
  WholeText whole(text);
  ScanPascal(whole, results, editor);
}

void ScanPascal(std::string_view text, LineSink& results, MarkSink& editor, FindingSink& findings) {
  WholeText whole(text);
  Analyse(whole, kPascalScan, {results, editor, findings});
}
