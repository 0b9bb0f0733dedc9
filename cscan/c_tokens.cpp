#include "c_tokens.h"

#include <array>
#include <cstring>

#include "byte_search.h"
#include "gb18030_table.h"

namespace {

// What a byte may start or go on in code.
enum CharClass : std::uint8_t {
  kOther,   // punctuation, and bytes that start no token
  kBlank,   // space, tab, vertical tab, form feed, a line feed not after a CR, NUL
  kLetter,  // "A" to "Z", "a" to "z", "_" and "$"
  kDigit,   // "0" to "9"
  kHigh,    // 128 to 255: the first byte of a GB18030 character
};

constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (const char c : {' ', '\t', '\v', '\f', '\n', '\0'}) classes[static_cast<unsigned char>(c)] = kBlank;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) classes[c] = kLetter;
  for (std::size_t c = 'a'; c <= 'z'; ++c) classes[c] = kLetter;
  classes['_'] = classes['$'] = kLetter;
  for (std::size_t c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  for (std::size_t c = 128; c < 256; ++c) classes[c] = kHigh;
  return classes;
}();

constexpr std::uint8_t ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }
constexpr bool IsDigitByte(char c) { return ClassOf(c) == kDigit; }
// A byte that goes on a word or a number.
constexpr bool GoesOnWord(char c) {
  const std::uint8_t k = ClassOf(c);
  return k == kLetter || k == kDigit;
}

// The prefixes a constant may have: L'x', u8"x"; and those of a raw string.
bool IsEncodingPrefix(std::string_view word) { return word == "L" || word == "u" || word == "U" || word == "u8"; }
bool IsRawPrefix(std::string_view word) {
  return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
}

// A byte that may stand in a raw string's delimiter: any visible ASCII
// character but parentheses and the backslash.
bool IsDelimiterByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b > ' ' && b < 0x7F && c != '(' && c != ')' && c != '\\';
}

}  // namespace

void CTokenizer::read(std::string_view piece, std::size_t base) {
  text_ = piece;
  base_ = base;
  ended_ = piece.empty();
  if (!ended_) startLine(0);
}

void CTokenizer::reopen(COpen open, std::size_t openedAt, bool inDirective) {
  open_ = open == COpen::RawString ? COpen::Nothing : open;
  openedAt_ = openedAt;
  directive_ = inDirective;
  lineStart_ = open_ == COpen::Nothing && !inDirective;
  spliced_ = false;
}

// The current line has been read: a directive ends with it, unless a
// backslash or something still open joins the next line to it. Then moves to
// the next line of the piece, if there is one.
void CTokenizer::nextLine() {
  if (!spliced_ && open_ == COpen::Nothing) {
    if (directive_) endDirective();
    directive_ = false;
    lineStart_ = true;
  }
  spliced_ = false;
  std::size_t next = lineEnd_ + 1;
  if (next < text_.size() && text_[next] == '\n') ++next;
  if (next >= text_.size()) {
    pos_ = lineEnd_ = text_.size();
    ended_ = true;
    return;
  }
  startLine(next);
}

// Starts reading the line at `start`, with what the line before left open,
// also when the line is empty: a constant or a line comment then ends.
void CTokenizer::startLine(std::size_t start) {
  pos_ = start;
  lineEnd_ = FindByte(text_, start, '\r');
  line_ = text_.substr(0, lineEnd_);
  goOn();
}

// Goes on with what a line before left open, from pos_ at the start of a line.
void CTokenizer::goOn() {
  switch (open_) {
    case COpen::Nothing: break;
    case COpen::BlockComment: readBlockComment(pos_); break;
    case COpen::LineComment: readLineComment(pos_); break;
    case COpen::String: readQuoted('"'); break;
    case COpen::Character: readQuoted('\''); break;
    case COpen::RawString: readRawString(); break;
  }
}

// Reads what starts at pos_, which is not blank. Returns true when it is a
// token, false for a comment or a backslash that joins two lines.
bool CTokenizer::readToken(CTokenSpan& token) {
  const std::size_t start = pos_;
  // Words first, then numbers: most tokens are.
  switch (ClassOf(text_[pos_])) {
    case kLetter:
    case kHigh: readWordOrConstant(token); return true;
    case kDigit:
      ++pos_;
      readNumber();
      lineStart_ = false;
      token = {CToken::Number, start, pos_ - start};
      return true;
    default: break;
  }
  const char c = text_[pos_++];
  const auto match = [&](char next) {
    if (pos_ < lineEnd_ && text_[pos_] == next) {
      ++pos_;
      return true;
    }
    return false;
  };
  CToken kind = CToken::Binary;
  switch (c) {
    case '/':
      if (match('/')) {
        readLineComment(pos_);
        return false;
      }
      if (match('*')) {
        openAt(COpen::BlockComment, start);
        readBlockComment(pos_);
        return false;
      }
      kind = match('=') ? CToken::CompoundAssign : CToken::Binary;
      break;
    case '\\':
      if (splicesAt(start)) {
        spliced_ = true;
        pos_ = lineEnd_;
        return false;
      }
      kind = CToken::Stray;
      break;
    case '#':
      if (lineStart_) {
        directive_ = true;
        directiveName_ = Directive::Other;
        directiveTokens_ = 0;
        lineStart_ = false;
        return false;
      }
      kind = CToken::Stray;
      break;
    case '"':
    case '\'':
      openAt(c == '"' ? COpen::String : COpen::Character, start);
      readQuoted(c);
      kind = CToken::Constant;
      break;
    case '(': kind = CToken::OpenParen; break;
    case ')': kind = CToken::CloseParen; break;
    case '[': kind = CToken::OpenBracket; break;
    case ']': kind = CToken::CloseBracket; break;
    case '{': kind = CToken::OpenBrace; break;
    case '}': kind = CToken::CloseBrace; break;
    case ';': kind = CToken::Semicolon; break;
    case ',': kind = CToken::Comma; break;
    case '?': kind = CToken::Question; break;
    case '~': kind = CToken::Tilde; break;
    case ':': kind = match(':') ? CToken::Binary : CToken::Colon; break;
    case '=': kind = match('=') ? CToken::Binary : CToken::Assign; break;
    case '!': kind = match('=') ? CToken::Binary : CToken::Not; break;
    case '*':
    case '%':
    case '^': kind = match('=') ? CToken::CompoundAssign : c == '*' ? CToken::SignOrBinary : CToken::Binary; break;
    case '<':
    case '>':
      if (match(c)) {
        kind = match('=') ? CToken::CompoundAssign : CToken::Binary;
      } else if (match('=')) {
        if (c == '<') match('>');  // <=>
      }
      break;
    case '&':
    case '|':
      kind = match(c)     ? CToken::Logical
             : match('=') ? CToken::CompoundAssign
             : c == '&'   ? CToken::SignOrBinary
                          : CToken::Binary;
      break;
    case '+': kind = match('+') ? CToken::IncDec : match('=') ? CToken::CompoundAssign : CToken::SignOrBinary; break;
    case '-':
      if (match('>')) {
        kind = match('*') ? CToken::Binary : CToken::Member;
      } else {
        kind = match('-') ? CToken::IncDec : match('=') ? CToken::CompoundAssign : CToken::SignOrBinary;
      }
      break;
    case '.':
      if (pos_ < lineEnd_ && IsDigitByte(text_[pos_])) {
        readNumber();
        kind = CToken::Number;
      } else if (pos_ + 1 < lineEnd_ && text_[pos_] == '.' && text_[pos_ + 1] == '.') {
        pos_ += 2;
      } else {
        kind = match('*') ? CToken::Binary : CToken::Member;
      }
      break;
    default: kind = CToken::Stray; break;
  }
  lineStart_ = false;
  token = {kind, start, pos_ - start};
  return true;
}

// A token of a directive: the first names it, the second may be the 0 of
// "#if 0".
void CTokenizer::noteDirective(const CTokenSpan& token) {
  const std::string_view word = text_.substr(token.at, token.length);
  if (directiveTokens_ == 0 && token.kind == CToken::Word) {
    if (word == "if") {
      directiveName_ = Directive::If;
    } else if (word == "ifdef" || word == "ifndef") {
      directiveName_ = Directive::IfDefined;
    } else if (word == "else" || word == "elif" || word == "elifdef" || word == "elifndef") {
      directiveName_ = Directive::Else;
    } else if (word == "endif") {
      directiveName_ = Directive::EndIf;
    }
  }
  if (directiveTokens_ == 1) ifZero_ = token.kind == CToken::Number && word == "0";
  ++directiveTokens_;
}

// A directive has ended: "#if 0" starts code that is skipped, up to the
// "#else", "#elif" or "#endif" that matches it.
void CTokenizer::endDirective() {
  switch (directiveName_) {
    case Directive::If:
    case Directive::IfDefined:
      if (skipped_ > 0) {
        ++skipped_;
      } else if (directiveName_ == Directive::If && ifZero_ && directiveTokens_ == 2) {
        skipped_ = 1;
      }
      break;
    case Directive::Else:
      if (skipped_ == 1) skipped_ = 0;
      break;
    case Directive::EndIf:
      if (skipped_ > 0) --skipped_;
      break;
    case Directive::Other: break;
  }
}

void CTokenizer::openAt(COpen open, std::size_t at) {
  open_ = open;
  openedAt_ = base_ + at;
}

// A word from pos_, or a constant with the word as its prefix: u8"x", R"(x)".
void CTokenizer::readWordOrConstant(CTokenSpan& token) {
  const std::size_t start = pos_;
  readWord();
  CToken kind = CToken::Word;
  if (pos_ < lineEnd_ && (text_[pos_] == '"' || text_[pos_] == '\'')) {
    const std::string_view word = text_.substr(start, pos_ - start);
    const char quote = text_[pos_];
    if (quote == '"' && IsRawPrefix(word) && startRawString()) {
      kind = CToken::Constant;
    } else if (IsEncodingPrefix(word)) {
      openAt(quote == '"' ? COpen::String : COpen::Character, start);
      ++pos_;
      readQuoted(quote);
      kind = CToken::Constant;
    }
  }
  lineStart_ = false;
  token = {kind, start, pos_ - start};
}

// A word from pos_: letters, digits and whole multi-byte characters.
void CTokenizer::readWord() {
  for (;;) {
    std::size_t at = pos_;
    while (at < lineEnd_ && GoesOnWord(text_[at])) ++at;
    pos_ = at;
    if (at >= lineEnd_ || ClassOf(text_[at]) != kHigh) return;
    pos_ += characterLength(at);
  }
}

// The rest of a preprocessing number, whose first character is read: letters,
// digits, dots, and a sign right after an exponent's letter (1e+5, 0x1p-3).
void CTokenizer::readNumber() {
  while (pos_ < lineEnd_) {
    const char c = text_[pos_];
    const char before = text_[pos_ - 1];
    const bool exponentSign =
        (c == '+' || c == '-') && (before == 'e' || before == 'E' || before == 'p' || before == 'P');
    if (!GoesOnWord(c) && c != '.' && !exponentSign) break;
    ++pos_;
  }
}

// A string or character constant from pos_, just after its opening quote or
// at the start of a line it goes on over, to just after its closing quote.
// A backslash takes the character after it; one that ends the line (blanks
// may follow it) goes on into the next. Without either, the constant ends
// with its line.
void CTokenizer::readQuoted(char quote) {
  while (pos_ < lineEnd_) {
    const char c = text_[pos_];
    if (c == quote) {
      ++pos_;
      open_ = COpen::Nothing;
      return;
    }
    if (c == '\\') {
      if (splicesAt(pos_)) {
        spliced_ = true;
        pos_ = lineEnd_;
        return;  // still open
      }
      ++pos_;
    }
    pos_ += characterLength(pos_);
  }
  open_ = COpen::Nothing;
}

// pos_ stands at the quote after a raw string's prefix. Opens the raw string
// and reads what of it is on this line, when a delimiter of at most 16 bytes
// and "(" follow; otherwise leaves pos_ where it is.
bool CTokenizer::startRawString() {
  const std::size_t open = pos_ + 1;
  std::size_t paren = open;
  while (paren < lineEnd_ && paren - open <= kMostDelimiter && IsDelimiterByte(text_[paren])) ++paren;
  if (paren >= lineEnd_ || text_[paren] != '(' || paren - open > kMostDelimiter) return false;
  delimiterLength_ = paren - open;
  std::memcpy(delimiter_, text_.data() + open, delimiterLength_);
  openAt(COpen::RawString, pos_);
  pos_ = paren + 1;
  readRawString();
  return true;
}

// A raw string from pos_ to just after its ")delimiter\"", or to the line's
// end: nothing inside it is special.
void CTokenizer::readRawString() {
  const std::string_view delimiter(delimiter_, delimiterLength_);
  for (std::size_t paren = FindByte(line_, pos_, ')'); paren < lineEnd_; paren = FindByte(line_, paren + 1, ')')) {
    const std::size_t quote = paren + 1 + delimiterLength_;
    if (quote < lineEnd_ && text_[quote] == '"' && text_.substr(paren + 1, delimiterLength_) == delimiter) {
      pos_ = quote + 1;
      open_ = COpen::Nothing;
      return;
    }
  }
  pos_ = lineEnd_;
}

// A line comment from `from` to the end of its line; a backslash at its end
// (blanks may follow) makes the next line a comment too.
void CTokenizer::readLineComment(std::size_t from) {
  pos_ = lineEnd_;
  std::size_t last = lineEnd_;
  while (last > from && (text_[last - 1] == ' ' || text_[last - 1] == '\t')) --last;
  bool splice = false;
  if (last > from && text_[last - 1] == '\\') {
    // A backslash unless it is the second byte of a GB18030 character.
    std::size_t at = from;
    while (at < last - 1) at += characterLength(at);
    splice = at == last - 1;
  }
  if (splice) {
    if (open_ != COpen::LineComment) openAt(COpen::LineComment, from - 2);
    spliced_ = true;
  } else {
    open_ = COpen::Nothing;
  }
}

// A block comment from `from` to just after its "*/", or to the line's end.
void CTokenizer::readBlockComment(std::size_t from) {
  for (std::size_t star = FindByte(line_, from, '*'); star < lineEnd_; star = FindByte(line_, star + 1, '*')) {
    if (star + 1 < lineEnd_ && text_[star + 1] == '/') {
      pos_ = star + 2;
      open_ = COpen::Nothing;
      return;
    }
  }
  pos_ = lineEnd_;
}

// True when the backslash at `backslash` ends its line, blanks aside.
bool CTokenizer::splicesAt(std::size_t backslash) const {
  for (std::size_t at = backslash + 1; at < lineEnd_; ++at)
    if (text_[at] != ' ' && text_[at] != '\t') return false;
  return true;
}

// The bytes of the character at `at`, within its line.
std::size_t CTokenizer::characterLength(std::size_t at) const {
  return static_cast<unsigned char>(text_[at]) < 0x80 ? 1 : Gb18030SequenceLength(line_, at);
}
