#include "scan_pascal.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "char_class.h"
#include "keywords.h"
#include "words.h"

namespace {

// Report labels, GB18030.
namespace label {
constexpr std::string_view Constant = "   \xB3\xA3\xCA\xFD";                             // "   常数"
constexpr std::string_view Keyword = "   \xB9\xD8\xBC\xFC\xD7\xD6";                      // "   关键字"
constexpr std::string_view Identifier = "   \xB1\xEA\xCA\xB6\xB7\xFB";                   // "   标识符"
constexpr std::string_view String = "   \xB3\xA3\xC1\xBF\xD7\xD6\xB7\xFB\xB4\xAE";     // "   常量字符串"
constexpr std::string_view BadString =                                                   // "   错误引用的常量字符串"
    "   \xB4\xED\xCE\xF3\xD2\xFD\xD3\xC3\xB5\xC4\xB3\xA3\xC1\xBF\xD7\xD6\xB7\xFB\xB4\xAE";
constexpr std::string_view Separator = "   \xB7\xD6\xB8\xF4\xB7\xFB";                    // "   分隔符"
constexpr std::string_view Operator = "   \xD4\xCB\xCB\xE3\xB7\xFB";                     // "   运算符"
constexpr std::string_view Comparison = "   \xB1\xC8\xBD\xCF\xD4\xCB\xCB\xE3\xB7\xFB";   // "   比较运算符"
constexpr std::string_view Assignment = "   \xB8\xB3\xD6\xB5\xD4\xCB\xCB\xE3\xB7\xFB";   // "   赋值运算符"
}  // namespace label

// Lines with no spaces before their label.
constexpr std::string_view kColonLine = ":\xB6\xA8\xD2\xE5\xB1\xE4\xC1\xBF\xB5\xC4\xB7\xFB\xBA\xC5";  // ":定义变量的符号"
constexpr std::string_view kBraceLine = "}\xCC\xD8\xCA\xE2\xD7\xD6\xB7\xFB";  // "}特殊字符"

// The lines of the one-character operators and separators, made once:
// "(   运算符", ",   分隔符", ...
class CharLines {
 public:
  CharLines() {
    for (char c : std::string_view("()*+-<>=/")) set(c, label::Operator);
    for (char c : std::string_view(",;")) set(c, label::Separator);
  }
  std::string_view operator[](char c) const { return lines_[static_cast<unsigned char>(c)]; }

 private:
  void set(char c, std::string_view label) { lines_[static_cast<unsigned char>(c)] = std::string(1, c).append(label); }
  std::string lines_[256];
};

const CharLines& charLines() {
  static const CharLines lines;
  return lines;
}

// A stretch of the text; the word, number or string being read.
struct Span {
  std::size_t start = 0;
  std::size_t length = 0;
  bool empty() const { return length == 0; }
};

// Gathers the scan's colour marks into runs, so that the editor is called
// once per run of equally coloured bytes rather than once per byte. Order is
// kept: a run is handed on before any bold mark that follows it.
class MarkRuns {
 public:
  explicit MarkRuns(MarkSink& editor) : editor_(editor) {}

  // Colours the byte at `offset`.
  void MarkChar(std::size_t offset, MarkColor color) { colorRange(offset, 1, color); }

  void colorRange(std::size_t start, std::size_t length, MarkColor color) {
    if (length == 0) return;
    if (length_ != 0 && color == color_ && start == start_ + length_) {
      length_ += length;
      return;
    }
    flush();
    start_ = start;
    length_ = length;
    color_ = color;
  }

  void boldRange(std::size_t start, std::size_t length) {
    flush();
    editor_.boldRange(start, length);
  }

  void flush() {
    if (length_ != 0) editor_.colorRange(start_, length_, color_);
    length_ = 0;
  }

 private:
  MarkSink& editor_;
  std::size_t start_ = 0;
  std::size_t length_ = 0;
  MarkColor color_ = MarkColor::Navy;
};

class PascalScanner {
 public:
  PascalScanner(std::string_view text, LineSink& results, MarkSink& editor)
      : text_(text), results_(results), marks_(editor) {}

  void run() {
    while (pos_ < text_.size()) {
      if (commentOpen())
        continueComment();
      else if (!CurrentString.empty())
        continueString();
      else if (IsAlphaNumeric(CurChar()))
        readAlphaNumeric();
      else
        readOther();
    }
    marks_.flush();
    results_.addLine(kAnalysisComplete);
  }

 private:
  // The characters around the position; NUL outside the text.
  char PrevChar() const { return pos_ > 0 ? text_[pos_ - 1] : '\0'; }
  char CurChar() const { return text_[pos_]; }
  char NextChar() const { return pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0'; }

  bool commentOpen() const { return ParenCommentStart != 0 || LineCommentStart != 0 || BraceCommentStart != 0; }

  // Letters and digits outside comments and strings. A run of digits is a
  // number, coloured green; a letter ends the number and starts a word, which
  // takes letters and digits alike and stays uncoloured. Both are reported
  // when the next other character arrives.
  void readAlphaNumeric() {
    const std::size_t start = pos_;
    if (IsDigit(CurChar())) {
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
      CurrentNumber = {start, pos_ - start};
      marks_.colorRange(start, pos_ - start, MarkColor::Green);
      return;
    }
    endNumber();
    while (pos_ < text_.size() && IsAlphaNumeric(text_[pos_])) ++pos_;
    CurrentWord = {start, pos_ - start};
  }

  void endNumber() {
    if (CurrentNumber.empty()) return;
    addLine(token(CurrentNumber), label::Constant);
    CurrentNumber = {};
  }

  void endWord() {
    if (CurrentWord.empty()) return;
    const std::string_view word = token(CurrentWord);
    if (IsKeyword(word)) {
      marks_.boldRange(CurrentWord.start, CurrentWord.length);
      addLine(word, label::Keyword);
    } else {
      addLine(word, label::Identifier);
    }
    CurrentWord = {};
  }

  // Any character but a letter or digit, outside comments and strings: it
  // ends the number or word being read, then has its own effect.
  void readOther() {
    endNumber();
    endWord();
    const char c = CurChar();
    switch (c) {
      case '(':
        if (NextChar() != '*') addLine(charLines_['(']);
        break;
      case '*':
        if (PrevChar() == '(') {
          ParenCommentStart = pos_;  // the 1-based position of the "("
          marks_.MarkChar(pos_ - 1, MarkColor::Navy);
          marks_.MarkChar(pos_, MarkColor::Navy);
        } else {
          addLine(charLines_['*']);
        }
        break;
      case ')':
        addLine(charLines_[')']);
        break;
      case '/':
        if (PrevChar() == '/') {
          LineCommentStart = pos_;
          marks_.MarkChar(pos_ - 1, MarkColor::Navy);
          marks_.MarkChar(pos_, MarkColor::Navy);
        } else if (NextChar() != '/') {
          addLine(charLines_['/']);
        }
        break;
      case '{':
        BraceCommentStart = pos_ + 1;
        marks_.MarkChar(pos_, MarkColor::Navy);
        break;
      case '}':
        addLine(kBraceLine);
        break;
      case '\'':
        CurrentString = {pos_, 1};
        marks_.MarkChar(pos_, MarkColor::Green);
        break;
      case ',':
      case ';':
      case '+':
      case '-':
        addLine(charLines_[c]);
        break;
      case '<':
        if (NextChar() == '=' || NextChar() == '>')
          PendingOperator = '<';
        else
          addLine(charLines_['<']);
        break;
      case '>':
        if (PendingOperator == '<') {
          addLine("<>", label::Operator);
          PendingOperator = '\0';
        } else if (NextChar() == '=') {
          PendingOperator = '>';
        } else {
          addLine(charLines_['>']);
        }
        break;
      case ':':
        if (NextChar() == '=')
          PendingOperator = ':';
        else
          addLine(kColonLine);
        break;
      case '=':
        endPendingOperator();
        break;
      default:  // anything else, a line feed included, passes without a line
        break;
    }
    ++pos_;
  }

  // "=" completes the operator whose first character came just before.
  void endPendingOperator() {
    switch (PendingOperator) {
      case '<':
        addLine("<=", label::Comparison);
        break;
      case '>':
        addLine(">=", label::Comparison);
        break;
      case ':':
        addLine(":=", label::Assignment);
        break;
      default:
        addLine(charLines_['=']);
        break;
    }
    PendingOperator = '\0';
  }

  // Inside a comment every character is navy; the comment's own closer ends
  // it ("}" for a brace comment, "*)" for a "(*" comment, whose "*" must not
  // be the opening one) and a line feed ends a "//" comment, uncoloured.
  void continueComment() {
    const std::size_t end = text_.size();
    if (BraceCommentStart != 0) {
      const std::size_t close = find('}', pos_, end);
      const std::size_t stop = close == end ? end : close + 1;
      marks_.colorRange(pos_, stop - pos_, MarkColor::Navy);
      if (close != end) BraceCommentStart = 0;
      pos_ = stop;
    } else if (LineCommentStart != 0) {
      const std::size_t lineFeed = find('\n', pos_, end);
      marks_.colorRange(pos_, lineFeed - pos_, MarkColor::Navy);
      if (lineFeed != end) LineCommentStart = 0;
      pos_ = lineFeed == end ? end : lineFeed + 1;
    } else {
      std::size_t from = pos_;
      while (true) {
        const std::size_t close = find(')', from, end);
        if (close == end) {
          marks_.colorRange(pos_, end - pos_, MarkColor::Navy);
          pos_ = end;
          return;
        }
        // In 1-based positions: the ")" at p closes when p - 2 > ParenCommentStart.
        if (close > 0 && text_[close - 1] == '*' && close + 1 > ParenCommentStart + 2) {
          marks_.colorRange(pos_, close + 1 - pos_, MarkColor::Navy);
          ParenCommentStart = 0;
          pos_ = close + 1;
          return;
        }
        from = close + 1;
      }
    }
  }

  // Inside a string constant every character is green and belongs to it. The
  // next quote closes it with a string-constant line; a line feed that comes
  // first reports it whole, opening quote and CR included, as wrongly quoted,
  // and stays uncoloured.
  void continueString() {
    const std::size_t end = text_.size();
    const std::size_t stop = FindEitherByte(text_, pos_, '\'', '\n');
    if (stop == end) {
      marks_.colorRange(pos_, end - pos_, MarkColor::Green);
      pos_ = end;
    } else if (text_[stop] == '\n') {
      marks_.colorRange(pos_, stop - pos_, MarkColor::Green);
      addLine(text_.substr(CurrentString.start, stop - CurrentString.start), label::BadString);
      CurrentString = {};
      pos_ = stop + 1;
    } else {
      marks_.colorRange(pos_, stop + 1 - pos_, MarkColor::Green);
      addLine(text_.substr(CurrentString.start + 1, stop - CurrentString.start - 1), label::String);
      CurrentString = {};
      pos_ = stop + 1;
    }
  }

  // The first c in text_[from, to), or `to`.
  std::size_t find(char c, std::size_t from, std::size_t to) const {
    const void* hit = std::memchr(text_.data() + from, c, to - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : to;
  }

  std::string_view token(Span span) const { return text_.substr(span.start, span.length); }

  void addLine(std::string_view line) { results_.addLine(line); }
  void addLine(std::string_view token, std::string_view label) { results_.addLabelledLine(token, label); }

  // Input
  std::string_view text_;
  std::size_t pos_ = 0;  // 0-based offset of CurChar

  // Output
  LineSink& results_;
  MarkRuns marks_;
  const CharLines& charLines_ = charLines();

  // What is being read. At most one of the number, the word, the string and
  // the comments is open at a time.
  Span CurrentWord;
  Span CurrentNumber;
  Span CurrentString;  // from its opening quote on
  char PendingOperator = '\0';  // "<", ">" or ":" whose next character completes it
  // 1-based position of the opener of an open comment; 0 when none is open.
  std::size_t ParenCommentStart = 0;
  std::size_t LineCommentStart = 0;
  std::size_t BraceCommentStart = 0;
};

}  // namespace

void ScanPascal(std::string_view text, LineSink& results, MarkSink& editor) {
  PascalScanner(text, results, editor).run();
}
