#include "condition_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis.h"
#include "c_tokens.h"

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The words the check reacts to.
enum class Keyword : std::uint8_t { None, If, While, For, Sizeof };

Keyword KeywordOf(std::string_view word) {
  // By length first, in tests rather than a table: most words are no
  // keyword, and a short one is the most common.
  const std::size_t length = word.size();
  if (length == 2) return word[0] == 'i' && word[1] == 'f' ? Keyword::If : Keyword::None;
  if (length < 3 || length > 8) return Keyword::None;
  if (word == "for") return Keyword::For;
  if (word == "while") return Keyword::While;
  if (word == "sizeof" || word == "alignof" || word == "_Alignof") return Keyword::Sizeof;
  return Keyword::None;
}

bool StartsCondition(Keyword keyword) {
  return keyword == Keyword::If || keyword == Keyword::While || keyword == Keyword::For;
}

// The part of a condition's parentheses that is its truth value: the middle
// one of a for's three, the only one of if and while.
std::uint8_t TruthClause(Keyword keyword) { return keyword == Keyword::For ? 1 : 0; }

// Assignments ("=" offsets) as lists threaded through one pool, so that two
// lists are joined in one step whatever their lengths. A list is its nodes
// from head to tail; each list is joined into a longer one once at most.
// (A pool of 2^32 nodes would take a text of 4 GB of "=" signs.)
using Node = std::uint32_t;
constexpr Node kNoNode = std::numeric_limits<Node>::max();

struct List {
  Node head = kNoNode;
  Node tail = kNoNode;
};

class Assignments {
 public:
  Node add(std::size_t at) {
    pool_.push_back({at, kNoNode});
    return static_cast<Node>(pool_.size() - 1);
  }
  static List single(Node node) { return {node, node}; }
  List join(List a, List b) {
    if (a.head == kNoNode) return b;
    if (b.head == kNoNode) return a;
    pool_[a.tail].next = b.head;
    return {a.head, b.tail};
  }
  template <class Visit>
  void forEach(List list, Visit visit) const {
    if (list.head == kNoNode) return;
    for (Node node = list.head;; node = pool_[node].next) {
      visit(pool_[node].at);
      if (node == list.tail) return;
    }
  }
  void clear() { pool_.clear(); }
  // The "=" signs added, in the order they were added.
  std::size_t size() const { return pool_.size(); }
  std::size_t at(std::size_t i) const { return pool_[i].at; }

 private:
  struct Entry {
    std::size_t at;
    Node next;
  };
  std::vector<Entry> pool_;
};

// What an operand or a part of an expression stands for, as far as its
// assignments go: those that are truth values wherever it stands (inside a
// "!", an operand of "&&", ...), and those that are only when it is itself a
// truth value (itself an assignment, a branch of "?:").
struct Value {
  List always;
  List asTruth;
  bool assignment = false;   // an "=" assignment, not in parentheses of its own
  bool grouped = false;      // in parentheses of its own: (x), or a cast's type
  bool name = false;         // one word
  bool declaration = false;  // a type and a name: "int x", "const char *p"
};

// A value whose assignments count only where they stand inside it.
Value Opaque(List always) {
  Value value;
  value.always = always;
  return value;
}

Value Name() {
  Value value;
  value.name = true;
  return value;
}

// What stands on the stack of operators of a condition: the openers of
// parentheses, brackets and "?", closed by their match, and the operators,
// reduced by precedence.
enum class Op : std::uint8_t {
  Group,      // "(" where an operand goes: parentheses, or a cast's type
  Call,       // "(" after an operand: a call's arguments, or what a cast takes
  Subscript,  // "[" after an operand
  Brackets,   // "[" where an operand goes
  Question,   // "?" until its ":"
  Comma,
  Assign,          // "="
  CompoundAssign,  // "+=" and the like
  Conditional,     // "?:" once its ":" has come
  Logical,         // "&&", "||"
  Binary,          // every other binary operator
  Not,             // "!"
  Prefix,          // every other prefix operator: - + * & ~ ++ -- sizeof
  Juxtapose,       // two operands side by side: a cast "(int)x", a declaration "int x"
};

bool IsOpener(Op op) { return op <= Op::Question; }
bool OpensParenthesis(Op op) { return op == Op::Group || op == Op::Call; }
bool OpensBracket(Op op) { return op == Op::Subscript || op == Op::Brackets; }

int PrecedenceOf(Op op) {
  switch (op) {
    case Op::Comma: return 1;
    case Op::Assign:
    case Op::CompoundAssign: return 2;
    case Op::Conditional: return 3;
    case Op::Logical: return 4;
    case Op::Binary: return 5;
    case Op::Not:
    case Op::Prefix: return 6;
    case Op::Juxtapose: return 7;  // a cast binds as a prefix, before those left of it
    default: return 0;
  }
}

bool RightToLeft(Op op) {
  return op == Op::Assign || op == Op::CompoundAssign || op == Op::Conditional || op == Op::Not || op == Op::Prefix;
}

struct Pending {
  Op op;
  Node assignment = kNoNode;  // the "=" of an assignment
};

// A condition keyword that was met, and what its condition came to.
struct Record {
  std::size_t keyword;       // its first letter
  std::size_t lineEnd;       // the CR that ends its line, or the end of the text
  std::size_t textEnd;       // the end of the report line taken from the keyword
  std::size_t kept = kNone;  // its line in kept_, once the piece that held it was left
  bool found = false;        // an "=" of its condition counts
};

// What the scan is inside of: the parentheses of a condition, where it reads
// an expression, or braces inside a condition (a statement expression, a
// compound literal), where it reads statements and looks for conditions
// again.
struct Frame {
  bool braces = false;
  // A condition. What it holds on the stacks is bounded by kMostOpen.
  Keyword keyword = Keyword::None;
  std::uint8_t clause = 0;    // which part of a for's parentheses
  bool expectOperand = true;  // else an operator
  bool member = false;        // after "." or "->": the next word is a member's name
  std::uint32_t opBase = 0;   // where its operators and values start on the stacks
  std::uint32_t valueBase = 0;
  std::uint32_t parens = 0;  // its openers of each kind still open
  std::uint32_t brackets = 0;
  std::uint32_t questions = 0;
  std::size_t record = 0;
  // Braces: those opened inside them and not yet closed.
  std::size_t depth = 0;
};

// A line whose piece has been left, kept for its report line.
struct KeptLine {
  std::size_t start;    // the offset of its text's first byte: the first keyword's
  std::size_t lineEnd;  // its CR
  std::string text;     // from start through CR LF
};

// The place finder keeps the places of this many offsets announced by
// mayReportAt(), the last ones.
constexpr std::size_t kMostHeld = 8;

// The most operators and openers, and the most frames, that the conditions
// being read may hold at once. Real code stays far below (it takes a
// thousand nested parentheses, or two thousand "?:" or "=" in a row); beyond
// it the scan gives the conditions up, so that what it holds stays small.
constexpr std::size_t kMostOpen = 4096;

class ConditionScanner final : public Scanner {
 public:
  explicit ConditionScanner(const ScanOutput& output) : lines_(output.lines), findings_(output.findings) {}

  void read(std::string_view piece, std::size_t base) override {
    piece_ = piece;
    base_ = base;
    tokens_.read(piece, base);
    for (CTokenSpan token; tokens_.next(token);) take(token);
    keepOpen();
  }

  void finish() override {
    dropPending();
    while (!frames_.empty()) {
      if (frames_.back().braces) {
        closeBraces();
      } else {
        endCondition();
      }
    }
    lines_.addLine(kAnalysisComplete, {});
  }

  // What the tokens have open, and whether a condition is being read (which
  // reopen() cannot take up again: the scan is not cuttable).
  OpenState open() const override {
    if (!frames_.empty() || pendingKeyword_ != Keyword::None || skippedParens_ > 0)
      return {kConditionOpen, records_.empty() ? 0 : records_.front().keyword};
    const auto kind = static_cast<std::uint8_t>(static_cast<std::uint8_t>(tokens_.open()) |
                                                (tokens_.inDirective() ? kDirectiveOpen : 0));
    return {kind, tokens_.openedAt()};
  }
  void reopen(OpenState open) override {
    frames_.clear();
    ops_.clear();
    values_.clear();
    pendingKeyword_ = Keyword::None;
    skippedParens_ = skippedBraces_ = 0;
    tooDeep_ = false;
    clearRecords();
    tokens_.reopen(static_cast<COpen>(open.kind & 0x0F), open.start, (open.kind & kDirectiveOpen) != 0);
  }

 private:
  static constexpr std::uint8_t kDirectiveOpen = 0x10;
  static constexpr std::uint8_t kConditionOpen = 0x20;

  // ---- Statements: looking for a condition keyword and its "(".

  void take(const CTokenSpan& token) {
    if (skippedParens_ > 0 && skip(token)) {
      // a token of a condition given up
    } else if (frames_.empty() || frames_.back().braces || !takeInCondition(token)) {
      takeInStatements(token);
    }
    if (tooDeep_) giveUp();
  }

  // The stacks have grown: are they past what the scan keeps track of?
  void noteGrowth() { tooDeep_ = ops_.size() > kMostOpen || frames_.size() > kMostOpen; }

  // Gives up the conditions being read, the outermost and all inside it:
  // they report nothing, and the scan skips the rest of the outermost up to
  // its end.
  void giveUp() {
    tooDeep_ = false;
    for (const Frame& frame : frames_) {
      if (frame.braces) {
        skippedBraces_ += 1 + frame.depth;
      } else {
        skippedParens_ += 1 + frame.parens + frame.brackets;
      }
    }
    frames_.clear();
    ops_.clear();
    values_.clear();
    clearRecords();
  }

  // Takes a token of a condition given up, counting its brackets, and
  // returns true; or returns false when the token ends it, as a condition
  // ends in broken code, and is to be taken as any other: at the closer of
  // the outermost "(" (whatever the kinds of the brackets in it), or outside
  // its braces at a ";", a "}" or a condition keyword.
  bool skip(const CTokenSpan& token) {
    bool ends = false;
    switch (token.kind) {
      case CToken::OpenParen:
      case CToken::OpenBracket: ++skippedParens_; break;
      case CToken::CloseParen:
      case CToken::CloseBracket:
        if (--skippedParens_ > 0) break;
        skippedBraces_ = 0;
        return true;  // the closer of the outermost "(", and no more
      case CToken::OpenBrace: ++skippedBraces_; break;
      case CToken::CloseBrace:
        ends = skippedBraces_ == 0;
        if (!ends) --skippedBraces_;
        break;
      case CToken::Semicolon: ends = skippedBraces_ == 0; break;
      case CToken::Word: ends = skippedBraces_ == 0 && StartsCondition(KeywordOf(wordOf(token))); break;
      default: break;
    }
    if (!ends) return true;
    skippedParens_ = 0;
    return token.kind == CToken::Semicolon;  // the statement's end, taken with it
  }

  void takeInStatements(const CTokenSpan& token) {
    if (token.kind == CToken::Word) {
      const Keyword keyword = KeywordOf(wordOf(token));
      if (StartsCondition(keyword)) {
        dropPending();
        startRecord(token);
        pendingKeyword_ = keyword;
        return;
      }
    }
    if (token.kind == CToken::OpenParen && pendingKeyword_ != Keyword::None) {
      openCondition();
      return;
    }
    dropPending();
    if (frames_.empty()) return;
    Frame& braces = frames_.back();
    if (token.kind == CToken::OpenBrace) {
      ++braces.depth;
    } else if (token.kind == CToken::CloseBrace) {
      if (braces.depth > 0) {
        --braces.depth;
      } else {
        closeBraces();
      }
    }
  }

  void startRecord(const CTokenSpan& token) {
    const std::size_t cr = tokens_.lineEnd();
    std::size_t end = cr;
    if (cr < piece_.size()) end = (cr - token.at) % 2 == 0 ? std::min(cr + 2, piece_.size()) : cr + 1;
    records_.push_back({base_ + token.at, base_ + cr, base_ + end});
  }

  // A keyword not followed by "(" starts no condition.
  void dropPending() {
    if (pendingKeyword_ == Keyword::None) return;
    pendingKeyword_ = Keyword::None;
    records_.pop_back();
    unkept_ = std::min(unkept_, records_.size());
    if (frames_.empty()) clearRecords();
  }

  void openCondition() {
    Frame& condition = frames_.emplace_back();
    condition.record = records_.size() - 1;
    condition.keyword = std::exchange(pendingKeyword_, Keyword::None);
    condition.opBase = static_cast<std::uint32_t>(ops_.size());
    condition.valueBase = static_cast<std::uint32_t>(values_.size());
    noteGrowth();
  }

  // The braces on top have closed: they are an operand of the condition
  // under them.
  void closeBraces() {
    frames_.pop_back();
    operand(frames_.back(), {});
  }

  // ---- Conditions: an expression, read by precedence.

  // Takes a token inside a condition's parentheses. Returns false when the
  // token ended the condition and is to be taken again by what holds it.
  bool takeInCondition(const CTokenSpan& token) {
    Frame& c = frames_.back();
    if (c.member) {  // after "." or "->"
      c.member = false;
      if (token.kind == CToken::Word) return true;
    }
    switch (token.kind) {
      case CToken::Word: {
        const Keyword keyword = KeywordOf(wordOf(token));
        if (StartsCondition(keyword)) {
          endCondition();
          return false;
        }
        if (keyword == Keyword::Sizeof) {
          unary(c, Op::Prefix);
        } else {
          operand(c, Name());
        }
        break;
      }
      case CToken::Number:
      case CToken::Constant: operand(c, {}); break;
      case CToken::OpenParen: open(c, c.expectOperand ? Op::Group : Op::Call); break;
      case CToken::CloseParen:
        if (c.parens == 0) {
          endCondition();
        } else {
          closeThrough(c, OpensParenthesis);
        }
        break;
      case CToken::OpenBracket: open(c, c.expectOperand ? Op::Brackets : Op::Subscript); break;
      case CToken::CloseBracket:
        if (c.brackets > 0) closeThrough(c, OpensBracket);
        break;
      case CToken::OpenBrace:
        if (c.parens + c.brackets == 0 && !(c.keyword == Keyword::For && c.clause == 0)) {
          endCondition();
          return false;
        }
        frames_.emplace_back().braces = true;
        noteGrowth();
        break;
      case CToken::CloseBrace: endCondition(); return false;
      case CToken::Semicolon:
        if (c.keyword == Keyword::For && c.clause < 2) {
          endClause(c);
          ++c.clause;
        } else {
          endCondition();
        }
        break;
      case CToken::Comma: binary(c, {Op::Comma}); break;
      case CToken::Question: question(c); break;
      case CToken::Colon: colon(c); break;
      case CToken::Assign: binary(c, {Op::Assign, assignments_.add(base_ + token.at)}); break;
      case CToken::CompoundAssign: binary(c, {Op::CompoundAssign}); break;
      case CToken::Logical: binary(c, {Op::Logical}); break;
      case CToken::Not: unary(c, Op::Not); break;
      case CToken::Tilde: unary(c, Op::Prefix); break;
      case CToken::SignOrBinary:
        if (c.expectOperand) {
          unary(c, Op::Prefix);
        } else {
          binary(c, {Op::Binary});
        }
        break;
      case CToken::IncDec:
        if (c.expectOperand) {
          unary(c, Op::Prefix);
        } else {
          postfix();
        }
        break;
      case CToken::Member:
        if (c.expectOperand) {
          binary(c, {Op::Binary});
        } else {
          postfix();
          c.member = true;
        }
        break;
      case CToken::Binary: binary(c, {Op::Binary}); break;
      case CToken::Stray: break;
    }
    return true;
  }

  void operand(Frame& c, const Value& value) {
    if (!c.expectOperand) binary(c, {Op::Juxtapose});
    values_.push_back(value);
    c.expectOperand = false;
  }

  void unary(Frame& c, Op op) {
    if (!c.expectOperand) binary(c, {Op::Juxtapose});
    ops_.push_back({op});
    noteGrowth();
  }

  void binary(Frame& c, Pending op) {
    fillOperand(c);
    reduceAbove(c, op.op);
    ops_.push_back(op);
    noteGrowth();
    c.expectOperand = true;
  }

  // A postfix operator (++, --, a member) on the operand just read.
  void postfix() { values_.back() = Opaque(values_.back().always); }

  void open(Frame& c, Op opener) {
    ops_.push_back({opener});
    noteGrowth();
    ++(OpensParenthesis(opener) ? c.parens : c.brackets);
    c.expectOperand = true;
  }

  void question(Frame& c) {
    fillOperand(c);
    reduceAbove(c, Op::Conditional);
    ops_.push_back({Op::Question});
    noteGrowth();
    ++c.questions;
    c.expectOperand = true;
  }

  // ":" turns the innermost "?" into "?:"; any other ":" (a bit-field's, a
  // range for's) is taken as a binary operator.
  void colon(Frame& c) {
    fillOperand(c);
    while (ops_.size() > c.opBase && !IsOpener(ops_.back().op)) reduceOne();
    if (ops_.size() > c.opBase && ops_.back().op == Op::Question) {
      ops_.back().op = Op::Conditional;
      --c.questions;
      c.expectOperand = true;
    } else {
      binary(c, {Op::Binary});
    }
  }

  // An operator or a closer where an operand should be: the operand is
  // missing, as in "()", "(a +)" or broken code.
  void fillOperand(Frame& c) {
    if (!c.expectOperand) return;
    values_.push_back({});
    c.expectOperand = false;
  }

  // Reduces the operators on top that bind before `incoming`.
  void reduceAbove(const Frame& c, Op incoming) {
    const int precedence = PrecedenceOf(incoming);
    while (ops_.size() > c.opBase && !IsOpener(ops_.back().op)) {
      const int top = PrecedenceOf(ops_.back().op);
      if (top < precedence || (top == precedence && RightToLeft(incoming))) break;
      reduceOne();
    }
  }

  // Closes openers from the innermost on, through the first that `opens`
  // says is matched by the closer that came.
  void closeThrough(Frame& c, bool (*opens)(Op)) {
    for (;;) {
      const Op opener = closeInnermost(c);
      if (opens(opener)) return;
    }
  }

  // Closes the innermost opener of the condition as if its closer had come,
  // and returns what it was.
  Op closeInnermost(Frame& c) {
    fillOperand(c);
    while (!IsOpener(ops_.back().op)) reduceOne();
    const Op opener = ops_.back().op;
    ops_.pop_back();
    switch (opener) {
      case Op::Group:
        --c.parens;
        values_.back() = grouped(values_.back());
        break;
      case Op::Brackets:
        --c.brackets;
        values_.back() = Opaque(values_.back().always);
        break;
      case Op::Call:
      case Op::Subscript: {
        --(opener == Op::Call ? c.parens : c.brackets);
        const Value inside = pop();
        Value& before = values_.back();
        // "(int)(x)": a type in parentheses before parentheses is a cast.
        before = opener == Op::Call && before.grouped ? cast(before, grouped(inside))
                                                      : Opaque(assignments_.join(before.always, inside.always));
        break;
      }
      case Op::Question: {  // a "?" without its ":"
        --c.questions;
        const Value then = pop();
        values_.back() = conditional(values_.back(), then, {});
        break;
      }
      default: break;
    }
    return opener;
  }

  void reduceOne() {
    const Pending op = ops_.back();
    ops_.pop_back();
    if (op.op == Op::Not || op.op == Op::Prefix) {
      Value& x = values_.back();
      x = Opaque(op.op == Op::Not ? truth(x) : x.always);
      return;
    }
    if (op.op == Op::Conditional) {
      const Value otherwise = pop();
      const Value then = pop();
      values_.back() = conditional(values_.back(), then, otherwise);
      return;
    }
    Value& left = values_[values_.size() - 2];
    left = combine(op, left, values_.back());
    values_.pop_back();
  }

  Value pop() {
    const Value value = values_.back();
    values_.pop_back();
    return value;
  }

  // ---- What each operator makes of the assignments of its operands.

  // Every assignment of a truth value counts.
  List truth(const Value& value) { return assignments_.join(value.always, value.asTruth); }

  Value combine(Pending op, const Value& left, const Value& right) {
    if (op.op == Op::Logical) return Opaque(assignments_.join(truth(left), truth(right)));
    if (op.op == Op::Juxtapose && left.grouped) return cast(left, right);
    Value value = Opaque(assignments_.join(left.always, right.always));
    switch (op.op) {
      case Op::Assign:
        if (!left.declaration) {
          value.asTruth = Assignments::single(op.assignment);
          value.assignment = true;
        }
        break;
      case Op::Binary: value.declaration = left.declaration; break;
      case Op::Juxtapose: value.declaration = (left.name || left.declaration) && right.name; break;
      default: break;
    }
    return value;
  }

  // "(x)": an assignment in parentheses of its own is meant.
  static Value grouped(const Value& inside) {
    Value value = Opaque(inside.always);
    if (!inside.assignment) value.asTruth = inside.asTruth;
    value.grouped = true;
    return value;
  }

  // "(type) x": x's truth value is the cast's.
  Value cast(const Value& type, const Value& x) {
    Value value = Opaque(assignments_.join(type.always, x.always));
    value.asTruth = x.asTruth;
    return value;
  }

  // "c ? a : b": c is a truth value; a and b are when the whole is.
  Value conditional(const Value& condition, const Value& then, const Value& otherwise) {
    Value value = Opaque(assignments_.join(assignments_.join(truth(condition), then.always), otherwise.always));
    value.asTruth = assignments_.join(then.asTruth, otherwise.asTruth);
    return value;
  }

  // ---- The end of a condition.

  // The part of a for's parentheses before a ";" ends, or the whole of an
  // if's or a while's: every opener closed, it comes to one value, and the
  // part that is the truth value is judged.
  void endClause(Frame& c) {
    while (c.parens + c.brackets + c.questions > 0) closeInnermost(c);
    fillOperand(c);
    while (ops_.size() > c.opBase) reduceOne();
    if (c.clause == TruthClause(c.keyword)) judge(c.record, values_.back());
    values_.resize(c.valueBase);
    c.expectOperand = true;
  }

  // The condition on top ends, at its ")" or where broken code shows that
  // it has; when no other condition holds it, its reports go out.
  void endCondition() {
    const std::size_t record = frames_.back().record;
    endClause(frames_.back());
    frames_.pop_back();
    if (frames_.empty()) {
      report();
    } else if (!records_[record].found && record + 1 == records_.size()) {
      records_.pop_back();  // nothing to report of it
      unkept_ = std::min(unkept_, records_.size());
    }
  }

  void judge(std::size_t record, const Value& value) {
    assignments_.forEach(truth(value), [&](std::size_t at) {
      found_.push_back(at);
      records_[record].found = true;
    });
  }

  // ---- Reports.

  // The lines and findings of the conditions read since the last report, in
  // text order; a line is reported once, from its first keyword whose
  // condition has a finding.
  void report() {
    if (!std::is_sorted(found_.begin(), found_.end())) std::sort(found_.begin(), found_.end());
    std::size_t next = 0;
    for (const Record& record : records_) {
      if (!record.found) continue;
      for (; next < found_.size() && found_[next] < record.keyword; ++next)
        findings_.addFinding({{found_[next], 1}, Rule::AssignmentInCondition});
      if (record.lineEnd == lastLineEnd_) continue;
      lines_.addLine(lineOf(record), {record.keyword, record.lineEnd - record.keyword});
      lastLineEnd_ = record.lineEnd;
    }
    for (; next < found_.size(); ++next) findings_.addFinding({{found_[next], 1}, Rule::AssignmentInCondition});
    clearRecords();
  }

  std::string_view lineOf(const Record& record) const {
    const std::size_t length = record.textEnd - record.keyword;
    if (record.kept == kNone) return piece_.substr(record.keyword - base_, length);
    const KeptLine& kept = kept_[record.kept];
    return std::string_view(kept.text).substr(record.keyword - kept.start, length);
  }

  void clearRecords() {
    records_.clear();
    found_.clear();
    kept_.clear();
    unkept_ = 0;
    assignments_.clear();
    heldAssignments_ = 0;
  }

  // The piece ends with conditions still open: keeps the lines of their
  // keywords met in it, and asks the place finder to hold those keywords and
  // the "=" signs passed in it, the first few.
  void keepOpen() {
    std::size_t held = 0;
    const auto holdAssignmentsBefore = [&](std::size_t offset) {
      for (; heldAssignments_ < assignments_.size() && assignments_.at(heldAssignments_) < offset; ++heldAssignments_)
        if (held++ < kMostHeld) findings_.mayReportAt(assignments_.at(heldAssignments_));
    };
    for (; unkept_ < records_.size(); ++unkept_) {
      Record& record = records_[unkept_];
      holdAssignmentsBefore(record.keyword);
      if (held++ < kMostHeld) findings_.mayReportAt(record.keyword);
      if (kept_.empty() || kept_.back().lineEnd != record.lineEnd) {
        const std::size_t end = std::min(record.lineEnd + 2, base_ + piece_.size());
        kept_.push_back(
            {record.keyword, record.lineEnd, std::string(piece_.substr(record.keyword - base_, end - record.keyword))});
      }
      record.kept = kept_.size() - 1;
    }
    holdAssignmentsBefore(kNone);
  }

  std::string_view wordOf(const CTokenSpan& token) const { return piece_.substr(token.at, token.length); }

  LineSink& lines_;
  FindingSink& findings_;

  std::string_view piece_;
  std::size_t base_ = 0;
  CTokenizer tokens_;

  // What the scan is inside of, innermost last, and a keyword waiting for
  // its "(".
  std::vector<Frame> frames_;
  Keyword pendingKeyword_ = Keyword::None;
  // The brackets still open in conditions given up, from the outermost's "(":
  // parentheses and brackets, and braces.
  std::size_t skippedParens_ = 0;
  std::size_t skippedBraces_ = 0;
  bool tooDeep_ = false;  // the stacks hold more than kMostOpen: the conditions are to be given up
  // The stacks of every condition being read, each above the one it is in.
  std::vector<Pending> ops_;
  std::vector<Value> values_;
  Assignments assignments_;

  // Since the last report: the keywords met, the "=" that count, the lines
  // kept; how many "=" of assignments_ were passed in earlier pieces.
  std::vector<Record> records_;
  std::vector<std::size_t> found_;
  std::vector<KeptLine> kept_;
  std::size_t unkept_ = 0;  // records_ from here on are in the current piece
  std::size_t heldAssignments_ = 0;
  std::size_t lastLineEnd_ = kNone;  // of the last line reported
};

}  // namespace

constexpr Rule kConditionRules[] = {Rule::AssignmentInCondition};

const Scan kConditionScan{
    .start = [](const ScanOutput& output) -> std::unique_ptr<Scanner> {
      return std::make_unique<ConditionScanner>(output);
    },
    .cuttable = false,
    .linesAreFindings = false,
    .rules = kConditionRules,
};

void ScanConditions(std::string_view text, LineSink& lines, FindingSink& findings) {
  NoMarks noMarks;
  Analyse(text, kConditionScan, {lines, noMarks, findings});
}
