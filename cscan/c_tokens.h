#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The tokens of C source as the condition check reads them, from the
// analysed text (GB18030, CR LF after every line) a piece at a time, each
// piece whole lines.
//
// Comments and preprocessor directives give no tokens; a directive runs to
// the end of its line and over the lines that a backslash at a line's end (or
// a comment still open there) joins to it. Neither does the code between
// "#if 0" and its "#else", "#elif" or "#endif", which a compiler never sees.
// A string or character constant is one token, with its prefix ("L", "u8",
// ...), and so is a C++ raw string R"x( ... )x"; a constant not closed on its
// line ends there, unless a backslash continues it. A GB18030 character of
// several bytes is taken whole, so its second byte is never read as a
// backslash or a letter.
//
// Not a whole C lexer: no trigraphs, no digraphs, and a backslash at a line's
// end (blanks may follow it) joins lines in a comment, a constant or a
// directive; elsewhere it only keeps a "#" at the next line's start from
// starting a directive.
//   "if (a = '=') // x = 1\r\n"  ->  Word "if", OpenParen, Word "a", Assign, Constant "'='", CloseParen

enum class CToken : std::uint8_t {
  Word,            // an identifier or keyword: letters, digits, "_", "$" and multi-byte characters
  Number,          // a preprocessing number: 42, 0x1F, 1.5e-3, .5
  Constant,        // a string or character constant: "a=b", L'x', R"(...)"
  OpenParen,       // (
  CloseParen,      // )
  OpenBracket,     // [
  CloseBracket,    // ]
  OpenBrace,       // {
  CloseBrace,      // }
  Semicolon,       // ;
  Comma,           // ,
  Question,        // ?
  Colon,           // :
  Assign,          // = alone
  CompoundAssign,  // += -= *= /= %= &= |= ^= <<= >>=
  Logical,         // && ||
  Not,             // !
  Tilde,           // ~
  SignOrBinary,    // * & + -, prefix or binary by where they stand
  IncDec,          // ++ --
  Member,          // . ->
  Binary,          // every other operator: == != < > <= >= << >> | ^ / % :: ... and the like
  Stray,           // a byte that starts no token: a backslash, "@", "`", "#" outside a directive
};

struct CTokenSpan {
  CToken kind = CToken::Stray;
  std::size_t at = 0;      // the offset of its first byte in the piece
  std::size_t length = 0;  // up to the end of its line, for a constant that goes on
};

// A space, tab, vertical tab, form feed, a line feed not after a CR, or NUL:
// what separates tokens on a line.
constexpr bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\n' || c == '\0'; }

// What a reader of C tokens has open at the start of a line, beside whether
// the line goes on a directive.
enum class COpen : std::uint8_t { Nothing, BlockComment, LineComment, String, Character, RawString };

class CTokenizer {
 public:
  // Goes on with the next piece of the text, which lies at `base` in the
  // whole text. Every piece but the last ends with CR LF.
  void read(std::string_view piece, std::size_t base);

  // The next token of code in the piece; false when the piece has no more.
  bool next(CTokenSpan& token) {
    while (!ended_) {
      std::size_t at = pos_;
      while (at < lineEnd_ && IsBlankByte(text_[at])) ++at;
      pos_ = at;
      if (at >= lineEnd_) {
        nextLine();
      } else if (readToken(token)) {
        if (!directive_ && skipped_ == 0) return true;
        if (directive_) noteDirective(token);
      }
    }
    return false;
  }

  // The end of the line that holds the last token: the offset of its CR in
  // the piece, or the piece's size when the line has none.
  std::size_t lineEnd() const { return lineEnd_; }

  // What is open at the end of the piece, and the offset in the whole text
  // of what opened it; whether a directive goes on into the next line.
  COpen open() const { return open_; }
  std::size_t openedAt() const { return openedAt_; }
  bool inDirective() const { return directive_; }
  // Goes on as if `open` were open (a raw string's delimiter is not known:
  // one is taken as closed).
  void reopen(COpen open, std::size_t openedAt, bool inDirective);

 private:
  void nextLine();
  void startLine(std::size_t start);
  void goOn();
  bool readToken(CTokenSpan& token);
  void readWordOrConstant(CTokenSpan& token);
  void readWord();
  void readNumber();
  void readQuoted(char quote);
  bool startRawString();
  void readRawString();
  void readLineComment(std::size_t from);
  void readBlockComment(std::size_t from);
  bool splicesAt(std::size_t backslash) const;
  std::size_t characterLength(std::size_t at) const;
  void openAt(COpen open, std::size_t at);
  void noteDirective(const CTokenSpan& token);
  void endDirective();

  std::string_view text_;    // the piece
  std::string_view line_;    // the piece up to the end of the current line
  std::size_t base_ = 0;     // the piece's offset in the whole text
  std::size_t pos_ = 0;      // the next byte to read, in the piece
  std::size_t lineEnd_ = 0;  // the current line's CR, or the piece's size

  COpen open_ = COpen::Nothing;
  std::size_t openedAt_ = 0;
  bool directive_ = false;  // the current line is (part of) a directive
  bool lineStart_ = true;   // no token yet on the current logical line
  bool spliced_ = false;    // a backslash joins the current line to the next
  bool ended_ = true;       // the piece has no more lines

  // The directive being read: its name, and whether it is "#if 0".
  enum class Directive : std::uint8_t { Other, If, IfDefined, Else, EndIf };
  Directive directiveName_ = Directive::Other;
  std::size_t directiveTokens_ = 0;  // after the "#"
  bool ifZero_ = false;
  std::size_t skipped_ = 0;  // how deep in "#if 0" and the conditionals inside it

  // The delimiter of the raw string that is open: at most 16 bytes.
  static constexpr std::size_t kMostDelimiter = 16;
  char delimiter_[kMostDelimiter] = {};
  std::size_t delimiterLength_ = 0;
};
