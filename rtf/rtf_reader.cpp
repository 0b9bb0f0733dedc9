#include "rtf_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>

#include "code_page.h"
#include "encoding.h"

namespace {

// ---------------------------------------------------------------------------
// Character classes of the syntax.

enum : std::uint8_t { kLetter = 1, kDigit = 2, kHexDigit = 4, kPlainText = 8 };

constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = 0x20; c < 0x7F; ++c) table[c] = kPlainText;
  table['\\'] = table['{'] = table['}'] = 0;
  for (std::size_t c = '0'; c <= '9'; ++c) table[c] |= kDigit | kHexDigit;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) table[c] |= kLetter;
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] |= kLetter;
  for (std::size_t c = 'A'; c <= 'F'; ++c) table[c] |= kHexDigit;
  for (std::size_t c = 'a'; c <= 'f'; ++c) table[c] |= kHexDigit;
  return table;
}();

constexpr std::uint8_t classOf(char c) { return kClass[static_cast<unsigned char>(c)]; }

// "a" to "z" and "A" to "Z": the letters of a control word's name.
constexpr bool IsLetter(char c) { return (classOf(c) & kLetter) != 0; }
constexpr bool IsDigit(char c) { return (classOf(c) & kDigit) != 0; }
constexpr bool IsHexDigit(char c) { return (classOf(c) & kHexDigit) != 0; }
// Printable ASCII other than a backslash or a brace: text as it stands.
constexpr bool IsPlainText(char c) { return (classOf(c) & kPlainText) != 0; }

constexpr int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// ---------------------------------------------------------------------------
// The control words the reader knows. Every other word is passed over.

enum class Act : std::uint8_t {
  Character,         // stands for the character `value`
  Bold,
  Italic,
  Underline,         // any kind of underline; parameter 0 ends it
  UnderlineNone,
  Strike,
  Color,             // \cfN
  FontSize,          // \fsN
  Font,              // \fN: the font in force, or in the font table a new entry
  Plain,             // back to plain characters
  Unicode,           // \uN
  UnicodeSkip,       // \ucN
  Binary,            // \binN
  AnsiCodePage,      // \ansicpgN
  DocumentCodePage,  // \mac, \pc, \pca: the code page `value`
  DefaultFont,       // \deffN
  FontTable,
  ColorTable,
  FontCharset,       // \fcharsetN of a font table entry
  FontCodePage,      // \cpgN of a font table entry
  Red,
  Green,
  Blue,
  Skip,              // a destination that holds no document text
};

struct Word {
  std::string_view name;
  Act act;
  std::uint16_t value = 0;
};

constexpr auto kWords = [] {
  std::array words{
      // Characters.
      Word{"par", Act::Character, u'\n'}, Word{"line", Act::Character, u'\n'},
      Word{"sect", Act::Character, u'\n'}, Word{"page", Act::Character, u'\n'},
      Word{"row", Act::Character, u'\n'}, Word{"nestrow", Act::Character, u'\n'},
      Word{"softline", Act::Character, u'\n'}, Word{"tab", Act::Character, u'\t'},
      Word{"cell", Act::Character, u'\t'}, Word{"nestcell", Act::Character, u'\t'},
      Word{"emdash", Act::Character, u'\u2014'}, Word{"endash", Act::Character, u'\u2013'},
      Word{"emspace", Act::Character, u'\u2003'}, Word{"enspace", Act::Character, u'\u2002'},
      Word{"qmspace", Act::Character, u'\u2005'}, Word{"lquote", Act::Character, u'\u2018'},
      Word{"rquote", Act::Character, u'\u2019'}, Word{"ldblquote", Act::Character, u'\u201C'},
      Word{"rdblquote", Act::Character, u'\u201D'}, Word{"bullet", Act::Character, u'\u2022'},
      Word{"zwj", Act::Character, u'\u200D'}, Word{"zwnj", Act::Character, u'\u200C'},
      Word{"zwbo", Act::Character, u'\u200B'}, Word{"ltrmark", Act::Character, u'\u200E'},
      Word{"rtlmark", Act::Character, u'\u200F'},
      // Character formatting.
      Word{"b", Act::Bold}, Word{"i", Act::Italic}, Word{"ul", Act::Underline}, Word{"uld", Act::Underline},
      Word{"uldash", Act::Underline}, Word{"uldashd", Act::Underline}, Word{"uldashdd", Act::Underline},
      Word{"uldb", Act::Underline}, Word{"ulhwave", Act::Underline}, Word{"ulldash", Act::Underline},
      Word{"ulth", Act::Underline}, Word{"ulthd", Act::Underline}, Word{"ulthdash", Act::Underline},
      Word{"ulthdashd", Act::Underline}, Word{"ulthdashdd", Act::Underline}, Word{"ulthldash", Act::Underline},
      Word{"ululdbwave", Act::Underline}, Word{"ulw", Act::Underline}, Word{"ulwave", Act::Underline},
      Word{"ulnone", Act::UnderlineNone}, Word{"strike", Act::Strike}, Word{"striked", Act::Strike},
      Word{"cf", Act::Color}, Word{"fs", Act::FontSize}, Word{"f", Act::Font}, Word{"plain", Act::Plain},
      // Unicode, binary data, code pages.
      Word{"u", Act::Unicode}, Word{"uc", Act::UnicodeSkip}, Word{"bin", Act::Binary},
      Word{"ansicpg", Act::AnsiCodePage}, Word{"mac", Act::DocumentCodePage, 10000},
      Word{"pc", Act::DocumentCodePage, 437}, Word{"pca", Act::DocumentCodePage, 850},
      // Tables.
      Word{"deff", Act::DefaultFont}, Word{"fonttbl", Act::FontTable}, Word{"colortbl", Act::ColorTable},
      Word{"fcharset", Act::FontCharset}, Word{"cpg", Act::FontCodePage}, Word{"red", Act::Red},
      Word{"green", Act::Green}, Word{"blue", Act::Blue},
      // Destinations without document text: document properties, styles,
      // lists, pictures, objects, headers and footers, notes, field
      // instructions, bookmarks, revision and XML tables, form fields.
      Word{"NeXTGraphic", Act::Skip}, Word{"aftncn", Act::Skip}, Word{"aftnsep", Act::Skip},
      Word{"aftnsepc", Act::Skip}, Word{"annotation", Act::Skip}, Word{"atnauthor", Act::Skip},
      Word{"atndate", Act::Skip}, Word{"atnicn", Act::Skip}, Word{"atnid", Act::Skip},
      Word{"atnparent", Act::Skip}, Word{"atnref", Act::Skip}, Word{"atntime", Act::Skip},
      Word{"atrfend", Act::Skip}, Word{"atrfstart", Act::Skip}, Word{"author", Act::Skip},
      Word{"bkmkend", Act::Skip}, Word{"bkmkstart", Act::Skip}, Word{"blipuid", Act::Skip},
      Word{"buptim", Act::Skip}, Word{"category", Act::Skip}, Word{"colorschememapping", Act::Skip},
      Word{"comment", Act::Skip}, Word{"company", Act::Skip}, Word{"creatim", Act::Skip},
      Word{"datafield", Act::Skip}, Word{"datastore", Act::Skip}, Word{"do", Act::Skip},
      Word{"doccomm", Act::Skip}, Word{"docvar", Act::Skip}, Word{"falt", Act::Skip},
      Word{"fchars", Act::Skip}, Word{"ffdeftext", Act::Skip}, Word{"ffentrymcr", Act::Skip},
      Word{"ffexitmcr", Act::Skip}, Word{"ffformat", Act::Skip}, Word{"ffhelptext", Act::Skip},
      Word{"ffl", Act::Skip}, Word{"ffname", Act::Skip}, Word{"ffstattext", Act::Skip},
      Word{"file", Act::Skip}, Word{"filetbl", Act::Skip}, Word{"fldinst", Act::Skip},
      Word{"fontemb", Act::Skip}, Word{"fontfile", Act::Skip}, Word{"footer", Act::Skip},
      Word{"footerf", Act::Skip}, Word{"footerl", Act::Skip}, Word{"footerr", Act::Skip},
      Word{"footnote", Act::Skip}, Word{"formfield", Act::Skip}, Word{"ftncn", Act::Skip},
      Word{"ftnsep", Act::Skip}, Word{"ftnsepc", Act::Skip}, Word{"generator", Act::Skip},
      Word{"header", Act::Skip}, Word{"headerf", Act::Skip}, Word{"headerl", Act::Skip},
      Word{"headerr", Act::Skip}, Word{"hlinkbase", Act::Skip}, Word{"info", Act::Skip},
      Word{"keycode", Act::Skip}, Word{"keywords", Act::Skip}, Word{"latentstyles", Act::Skip},
      Word{"lchars", Act::Skip}, Word{"levelnumbers", Act::Skip}, Word{"leveltext", Act::Skip},
      Word{"lfolevel", Act::Skip}, Word{"linkval", Act::Skip}, Word{"list", Act::Skip},
      Word{"listlevel", Act::Skip}, Word{"listname", Act::Skip}, Word{"listoverride", Act::Skip},
      Word{"listoverridetable", Act::Skip}, Word{"listpicture", Act::Skip}, Word{"liststylename", Act::Skip},
      Word{"listtable", Act::Skip}, Word{"manager", Act::Skip}, Word{"mmathPr", Act::Skip},
      Word{"nesttableprops", Act::Skip}, Word{"nextfile", Act::Skip}, Word{"nonesttables", Act::Skip},
      Word{"nonshppict", Act::Skip}, Word{"objalias", Act::Skip}, Word{"objclass", Act::Skip},
      Word{"objdata", Act::Skip}, Word{"object", Act::Skip}, Word{"objname", Act::Skip},
      Word{"objsect", Act::Skip}, Word{"objtime", Act::Skip}, Word{"oldcprops", Act::Skip},
      Word{"oldpprops", Act::Skip}, Word{"oldsprops", Act::Skip}, Word{"oldtprops", Act::Skip},
      Word{"operator", Act::Skip}, Word{"panose", Act::Skip}, Word{"password", Act::Skip},
      Word{"passwordhash", Act::Skip}, Word{"pgdsc", Act::Skip}, Word{"pgdsctbl", Act::Skip},
      Word{"picprop", Act::Skip}, Word{"pict", Act::Skip}, Word{"pn", Act::Skip},
      Word{"pnseclvl", Act::Skip}, Word{"pntxta", Act::Skip}, Word{"pntxtb", Act::Skip},
      Word{"printim", Act::Skip}, Word{"private", Act::Skip}, Word{"propname", Act::Skip},
      Word{"protend", Act::Skip}, Word{"protstart", Act::Skip}, Word{"protusertbl", Act::Skip},
      Word{"pxe", Act::Skip}, Word{"revtbl", Act::Skip}, Word{"revtim", Act::Skip},
      Word{"rsidtbl", Act::Skip}, Word{"rxe", Act::Skip}, Word{"shpinst", Act::Skip},
      Word{"sn", Act::Skip}, Word{"sp", Act::Skip}, Word{"staticval", Act::Skip},
      Word{"stylesheet", Act::Skip}, Word{"subject", Act::Skip}, Word{"sv", Act::Skip},
      Word{"tc", Act::Skip}, Word{"template", Act::Skip}, Word{"themedata", Act::Skip},
      Word{"title", Act::Skip}, Word{"txe", Act::Skip}, Word{"ud", Act::Skip},
      Word{"userprops", Act::Skip}, Word{"wgrffmtfilter", Act::Skip}, Word{"windowcaption", Act::Skip},
      Word{"writereservation", Act::Skip}, Word{"writereservhash", Act::Skip}, Word{"xe", Act::Skip},
      Word{"xform", Act::Skip}, Word{"xmlattrname", Act::Skip}, Word{"xmlattrvalue", Act::Skip},
      Word{"xmlclose", Act::Skip}, Word{"xmlname", Act::Skip}, Word{"xmlnstbl", Act::Skip},
      Word{"xmlopen", Act::Skip},
  };
  std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.name < b.name; });
  return words;
}();

static_assert(std::adjacent_find(kWords.begin(), kWords.end(),
                                 [](const Word& a, const Word& b) { return a.name == b.name; }) == kWords.end(),
              "each control word is in the table once");

const Word* findWord(std::string_view name) {
  const auto found = std::lower_bound(kWords.begin(), kWords.end(), name,
                                      [](const Word& word, std::string_view n) { return word.name < n; });
  return found != kWords.end() && found->name == name ? &*found : nullptr;
}

// ---------------------------------------------------------------------------
// The state of a group.

constexpr int kDefaultCodePage = 936;
constexpr std::uint16_t kDefaultUnicodeSkip = 1;
constexpr int kDefaultHalfPoints = 24;  // \fs without a parameter
// Tables larger than any real document's are cut here, to bound memory.
constexpr std::size_t kMaxFonts = std::size_t{1} << 16;
constexpr std::size_t kMaxColors = std::size_t{1} << 16;

enum class Destination : std::uint8_t { Document, FontTable, ColorTable };

enum Flag : std::uint8_t {
  kBold = 1,
  kItalic = 2,
  kUnderline = 4,
  kStrike = 8,
  kHasFont = 16,   // `font` holds \fN
  kHasColor = 32,  // `color` holds \cfN
  kHasSize = 64,   // `halfPoints` holds \fsN
};

// What a group can change and its end restores. A copy is kept only for a
// group that changes it, so it is kept small: 16 bytes.
struct GroupState {
  std::int32_t font = 0;
  std::int32_t color = 0;
  std::int32_t halfPoints = 0;
  std::uint8_t flags = 0;
  Destination destination = Destination::Document;
  std::uint16_t unicodeSkip = kDefaultUnicodeSkip;  // \ucN
  friend bool operator==(const GroupState&, const GroupState&) = default;
};
static_assert(sizeof(GroupState) == 16);

constexpr std::uint8_t withFlag(std::uint8_t flags, std::uint8_t flag, bool on) {
  return static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
}

// The font table: each \fN entry's name and what says its code page.
class FontTable {
 public:
  struct Font {
    std::string name;  // UTF-8
    int charset = -1;  // \fcharsetN; -1 when not said
    int codePage = 0;  // \cpgN; 0 when not said
  };

  // \fN inside the table: the entry of font `number` begins, in a group of
  // this depth; the one before, if any, ends.
  void beginEntry(std::int32_t number, std::size_t depth) {
    finishEntry();
    open_ = true;
    number_ = number;
    entry_ = {};
    name_.clear();
    entryDepth_ = depth;
  }
  // The entry being read, if any: its name's bytes are in its code page.
  const Font* entry() const { return open_ ? &entry_ : nullptr; }
  void setCharset(int charset) {
    if (open_) entry_.charset = charset;
  }
  void setCodePage(int codePage) {
    if (open_) entry_.codePage = codePage;
  }
  // Text of the table: the entry's name, up to the ";" that ends it.
  void text(std::string_view run) {
    for (const char c : run) {
      if (c == ';')
        finishEntry();
      else if (open_)
        name_.push_back(static_cast<char16_t>(c));
    }
  }
  void name(std::u16string_view units) {
    if (open_) name_.append(units);
  }
  // The end of a group ends the entry that began in it.
  void closeGroup(std::size_t depth) {
    if (open_ && depth == entryDepth_) finishEntry();
  }

  const Font* find(std::int32_t number) const {
    const auto found = fonts_.find(number);
    return found == fonts_.end() ? nullptr : &found->second;
  }
  // Counts the changes to the table, for those who keep what it gave them.
  unsigned changes() const { return changes_; }

 private:
  void finishEntry() {
    if (!open_) return;
    open_ = false;
    std::u16string_view name = name_;
    while (!name.empty() && (name.front() == u' ' || name.front() == u'\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == u' ' || name.back() == u'\t')) name.remove_suffix(1);
    if (fonts_.size() >= kMaxFonts && !fonts_.contains(number_)) return;
    Font& font = fonts_[number_];
    font = entry_;
    EncodeUtf8(name, font.name);
    ++changes_;
  }

  std::unordered_map<std::int32_t, Font> fonts_;
  bool open_ = false;
  std::int32_t number_ = 0;
  Font entry_;  // its name is gathered in name_
  std::u16string name_;
  std::size_t entryDepth_ = 0;
  unsigned changes_ = 0;
};

// The colour table: 0xRRGGBB per entry, or the automatic colour.
class ColorTable {
 public:
  // \colortbl, in a group of this depth: the table begins afresh.
  void begin(std::size_t depth) {
    colors_.clear();
    depth_ = depth;
    color_ = 0;
    set_ = false;
    ++changes_;
  }
  // \redN, \greenN, \blueN: the component at `shift` of the entry being read.
  void setComponent(int shift, std::optional<std::int32_t> value) {
    const auto component = static_cast<std::uint32_t>(std::clamp<std::int32_t>(value.value_or(0), 0, 255));
    color_ = (color_ & ~(std::uint32_t{0xFF} << shift)) | component << shift;
    set_ = true;
  }
  // ";" ends an entry; one with no component is the automatic colour.
  void endEntry() {
    if (colors_.size() < kMaxColors) colors_.push_back(set_ ? color_ : kAutomatic);
    color_ = 0;
    set_ = false;
    ++changes_;
  }
  // The end of the table's group ends an entry left without its ";".
  void closeGroup(std::size_t depth) {
    if (depth == depth_ && set_) endEntry();
  }
  // \cfN: the colour of entry N; std::nullopt for the automatic colour.
  std::optional<std::uint32_t> color(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return std::nullopt;
    const std::uint32_t color = colors_[static_cast<std::size_t>(index)];
    if (color == kAutomatic) return std::nullopt;
    return color;
  }
  unsigned changes() const { return changes_; }

 private:
  static constexpr std::uint32_t kAutomatic = 0xFFFFFFFF;
  std::vector<std::uint32_t> colors_;
  std::uint32_t color_ = 0;  // the entry being read
  bool set_ = false;
  std::size_t depth_ = 0;
  unsigned changes_ = 0;
};

// The runs of a document: maximal stretches of one format other than plain,
// in text order.
class RunBuilder {
 public:
  void add(std::size_t start, std::size_t length, const RtfFormat& format) {
    if (length == 0 || format == RtfFormat{}) return;
    if (!runs_.empty() && runs_.back().start + runs_.back().length == start && runs_.back().format == format)
      runs_.back().length += length;
    else
      runs_.push_back({start, length, format});
  }
  std::vector<RtfRun> take() { return std::move(runs_); }

 private:
  std::vector<RtfRun> runs_;
};

struct ControlWord {
  std::string_view name;
  std::optional<std::int32_t> parameter;
};

// Every surrogate that is not half of a pair becomes U+FFFD.
void replaceLoneSurrogates(std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
      ++i;
    else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
      text[i] = kReplacementCharacter;
  }
}

// ---------------------------------------------------------------------------
// The reader: one pass over the bytes, no recursion. Groups are counted, and
// a group's state is saved only when the group changes it.

class Reader {
 public:
  Reader(std::string_view input, bool wantRuns) : in_(input), wantRuns_(wantRuns) {}

  void read() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (IsPlainText(c)) {
        plainText();
        continue;
      }
      ++pos_;
      switch (c) {
        case '{': openGroup(); break;
        case '}': closeGroup(); break;
        case '\\': control(); break;
        case '\t': character(u'\t'); break;
        default:
          // A byte above 0x7F stands for itself in the code page. CR and LF
          // lay out the file and other control bytes mean nothing.
          if (static_cast<unsigned char>(c) >= 0x80) byte(c);
          break;
      }
    }
    flushBytes();
    replaceLoneSurrogates(text_);
  }

  std::u16string takeText() { return std::move(text_); }
  std::vector<RtfRun> takeRuns() { return runs_.take(); }

 private:
  std::size_t depth() const { return groupSaved_.size(); }

  // A destination word takes effect as the first word of a group, or
  // anywhere inside a group within the document's own; so a misplaced one
  // cannot swallow the document. (A group start means a depth of 1 or more.)
  bool atDestination() const { return groupStart_ || depth() >= 2; }

  // -- Groups

  void openGroup() {
    flushBytes();
    skip_ = 0;
    groupSaved_.push_back(false);
    groupStart_ = true;
  }

  void closeGroup() {
    flushBytes();
    skip_ = 0;
    groupStart_ = false;
    if (groupSaved_.empty()) return;  // a stray brace stands for nothing
    fonts_.closeGroup(depth());
    if (state_.destination == Destination::ColorTable) colors_.closeGroup(depth());
    if (groupSaved_.back()) {
      state_ = saved_.back();
      saved_.pop_back();
    }
    groupSaved_.pop_back();
  }

  void setState(const GroupState& next) {
    if (next == state_) return;
    if (!groupSaved_.empty() && !groupSaved_.back()) {
      saved_.push_back(state_);
      groupSaved_.back() = true;
    }
    state_ = next;
  }

  // Passes over the rest of the group, and ends it. Inside, only braces,
  // control symbols and \bin data need telling apart.
  void skipGroup() {
    std::size_t level = 0;
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      if (c == '{') {
        ++level;
      } else if (c == '}') {
        if (level == 0) {
          closeGroup();
          return;
        }
        --level;
      } else if (c == '\\' && pos_ < in_.size()) {
        if (IsLetter(in_[pos_])) {
          const ControlWord word = readWord();
          if (word.name == "bin") skipBinary(word.parameter);
        } else {
          ++pos_;  // \{, \} and \\ are no braces
        }
      }
    }
  }

  // -- Control words and symbols

  void control() {
    if (pos_ == in_.size()) return;
    const char c = in_[pos_];
    if (IsLetter(c)) {
      controlWord();
      return;
    }
    ++pos_;
    switch (c) {
      case '\'': hexByte(); break;
      case '*': starred(); break;
      case '{':
      case '}':
      case '\\': character(static_cast<char16_t>(c)); break;
      case '~': character(u'\u00A0'); break;
      case '_': character(u'\u2011'); break;
      case '\r':
      case '\n': character(u'\n'); break;
      default: character(0); break;  // \- and symbols of no meaning here: one character, shown as none
    }
  }

  // Reads a word's name, its parameter and the space that ends it; pos_ is at
  // the first letter.
  ControlWord readWord() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
    ControlWord word{in_.substr(start, pos_ - start), std::nullopt};
    const bool negative = pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1]);
    if (negative) ++pos_;
    if (pos_ < in_.size() && IsDigit(in_[pos_])) {
      constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
      std::int64_t value = 0;
      for (; pos_ < in_.size() && IsDigit(in_[pos_]); ++pos_) value = std::min(value * 10 + (in_[pos_] - '0'), kLimit);
      word.parameter = static_cast<std::int32_t>(negative ? -value : value);
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    return word;
  }

  void controlWord() {
    const ControlWord word = readWord();
    flushBytes();
    const bool destination = atDestination();
    groupStart_ = false;
    const Word* known = findWord(word.name);
    if (!known) return;
    const std::optional<std::int32_t> parameter = word.parameter;
    const bool on = parameter.value_or(1) != 0;
    GroupState next = state_;
    switch (known->act) {
      case Act::Character: character(known->value); break;
      case Act::Bold: setFlag(kBold, on); break;
      case Act::Italic: setFlag(kItalic, on); break;
      case Act::Underline: setFlag(kUnderline, on); break;
      case Act::UnderlineNone: setFlag(kUnderline, false); break;
      case Act::Strike: setFlag(kStrike, on); break;
      case Act::Color:
        next.flags |= kHasColor;
        next.color = parameter.value_or(0);
        setState(next);
        break;
      case Act::FontSize: {
        const std::int32_t halfPoints = parameter.value_or(kDefaultHalfPoints);
        next.flags = withFlag(next.flags, kHasSize, halfPoints > 0);
        next.halfPoints = halfPoints > 0 ? halfPoints : 0;
        setState(next);
        break;
      }
      case Act::Font:
        if (state_.destination == Destination::FontTable) {
          fonts_.beginEntry(parameter.value_or(0), depth());
        } else {
          next.flags |= kHasFont;
          next.font = parameter.value_or(0);
          setState(next);
        }
        break;
      case Act::Plain:
        next.flags = 0;
        next.font = next.color = next.halfPoints = 0;
        setState(next);
        break;
      case Act::Unicode:
        if (parameter) unicode(*parameter);
        break;
      case Act::UnicodeSkip:
        next.unicodeSkip = static_cast<std::uint16_t>(std::clamp<std::int32_t>(parameter.value_or(1), 0, 0xFFFF));
        setState(next);
        break;
      case Act::Binary: skipBinary(parameter); break;
      case Act::AnsiCodePage:
        if (parameter && IsKnownCodePage(*parameter)) nameCodePage(*parameter);
        break;
      case Act::DocumentCodePage: nameCodePage(known->value); break;
      case Act::DefaultFont:
        defaultFont_ = parameter.value_or(0);
        break;
      case Act::FontTable:
        if (destination) enterFontTable();
        break;
      case Act::ColorTable:
        if (destination) enterColorTable();
        break;
      case Act::FontCharset:
        fonts_.setCharset(parameter.value_or(0));
        break;
      case Act::FontCodePage:
        fonts_.setCodePage(parameter.value_or(0));
        break;
      case Act::Red: setComponent(16, parameter); break;
      case Act::Green: setComponent(8, parameter); break;
      case Act::Blue: setComponent(0, parameter); break;
      case Act::Skip:
        if (destination) skipGroup();
        break;
    }
  }

  void setFlag(std::uint8_t flag, bool on) {
    GroupState next = state_;
    next.flags = withFlag(next.flags, flag, on);
    setState(next);
  }

  // \*: the group is a destination this reader may pass over.
  void starred() {
    flushBytes();
    if (atDestination()) skipGroup();
  }

  void skipBinary(std::optional<std::int32_t> length) {
    if (length && *length > 0) pos_ += std::min(static_cast<std::size_t>(*length), in_.size() - pos_);
  }

  // \'hh; without two hex digits it is one U+FFFD.
  void hexByte() {
    if (pos_ + 1 < in_.size() && IsHexDigit(in_[pos_]) && IsHexDigit(in_[pos_ + 1])) {
      byte(static_cast<char>(HexValue(in_[pos_]) * 16 + HexValue(in_[pos_ + 1])));
      pos_ += 2;
      return;
    }
    if (pos_ < in_.size() && IsHexDigit(in_[pos_])) ++pos_;
    character(kReplacementCharacter);
  }

  // -- Text

  void plainText() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && IsPlainText(in_[pos_])) ++pos_;
    std::string_view run = in_.substr(start, pos_ - start);
    groupStart_ = false;
    flushBytes();
    const std::size_t skipped = std::min(skip_, run.size());
    skip_ -= skipped;
    run.remove_prefix(skipped);
    switch (state_.destination) {
      case Destination::Document: appendAscii(run); break;
      case Destination::FontTable: fonts_.text(run); break;
      case Destination::ColorTable:
        for (const char c : run)
          if (c == ';') colors_.endEntry();
        break;
    }
  }

  // One character that a \uN may stand in front of; 0 counts but shows nothing.
  void character(char16_t c) {
    groupStart_ = false;
    flushBytes();
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (c != 0) emit(std::u16string_view(&c, 1));
  }

  void unicode(std::int32_t value) {
    char16_t unit = kReplacementCharacter;
    if (value >= -32768 && value < 0) unit = static_cast<char16_t>(value + 65536);
    if (value >= 0 && value <= 0xFFFF) unit = static_cast<char16_t>(value);
    skip_ = state_.unicodeSkip;
    if (unit != 0 && unit != u'\r') emit(std::u16string_view(&unit, 1));
  }

  // A byte in the code page in force: bytes are gathered, so that the
  // halves of a double-byte character decode together.
  void byte(char b) {
    groupStart_ = false;
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (state_.destination != Destination::ColorTable) pendingBytes_.push_back(b);
  }

  void flushBytes() {
    if (pendingBytes_.empty()) return;
    decoded_.clear();
    DecodeCodePage(codePageInForce(), pendingBytes_, decoded_);
    pendingBytes_.clear();
    std::erase_if(decoded_, [](char16_t u) { return u == 0 || u == u'\r'; });
    emit(decoded_);
  }

  void emit(std::u16string_view units) {
    switch (state_.destination) {
      case Destination::Document: {
        const std::size_t start = text_.size();
        text_.append(units);
        noteFormat(start, units.size());
        break;
      }
      case Destination::FontTable: fonts_.name(units); break;
      case Destination::ColorTable: break;
    }
  }

  void appendAscii(std::string_view ascii) {
    if (ascii.empty()) return;
    const std::size_t start = text_.size();
    text_.resize(start + ascii.size());
    std::copy(ascii.begin(), ascii.end(), text_.begin() + static_cast<std::ptrdiff_t>(start));
    noteFormat(start, ascii.size());
  }

  // -- Runs

  void noteFormat(std::size_t start, std::size_t length) {
    if (wantRuns_) runs_.add(start, length, formatInForce());
  }

  // The format that the state in force gives text. It is worked out again
  // only when the state's formatting or a table changes.
  const RtfFormat& formatInForce() {
    const FormatKey key{state_.flags, state_.font, state_.color, state_.halfPoints,
                        defaultFont_, fonts_.changes(), colors_.changes()};
    if (formatKey_ && *formatKey_ == key) return format_;
    RtfFormat format;
    format.bold = (state_.flags & kBold) != 0;
    format.italic = (state_.flags & kItalic) != 0;
    format.underline = (state_.flags & kUnderline) != 0;
    format.strike = (state_.flags & kStrike) != 0;
    if ((state_.flags & kHasColor) != 0) format.color = colors_.color(state_.color);
    if ((state_.flags & kHasSize) != 0) format.halfPoints = state_.halfPoints;
    if ((state_.flags & kHasFont) != 0 && state_.font != defaultFont_)
      if (const FontTable::Font* font = fonts_.find(state_.font)) format.fontFace = font->name;
    format_ = std::move(format);
    formatKey_ = key;
    return format_;
  }

  // -- Code pages

  void nameCodePage(int codePage) {
    documentCodePage_ = codePage;
    codePageNamed_ = true;
  }

  int codePageInForce() const {
    if (state_.destination == Destination::FontTable) {
      const FontTable::Font* entry = fonts_.entry();
      return entry ? codePageOf(entry->charset, entry->codePage) : documentCodePage_;
    }
    const std::int32_t number = (state_.flags & kHasFont) != 0 ? state_.font : defaultFont_;
    if (const FontTable::Font* font = fonts_.find(number)) return codePageOf(font->charset, font->codePage);
    return documentCodePage_;
  }

  // A font's code page. \fcharset0 ("ANSI") follows the document's code page
  // when it names one: Chinese word processors write their text's bytes under
  // Western fonts and count on \ansicpg936.
  int codePageOf(int charset, int codePage) const {
    if (codePage > 0 && IsKnownCodePage(codePage)) return codePage;
    if (charset == 0 && codePageNamed_) return documentCodePage_;
    const int ofCharset = CodePageOfCharset(charset);
    return ofCharset != 0 ? ofCharset : documentCodePage_;
  }

  // -- Tables

  void enterFontTable() {
    GroupState next = state_;
    next.destination = Destination::FontTable;
    setState(next);
  }

  void enterColorTable() {
    GroupState next = state_;
    next.destination = Destination::ColorTable;
    setState(next);
    colors_.begin(depth());
  }

  void setComponent(int shift, std::optional<std::int32_t> value) {
    if (state_.destination == Destination::ColorTable) colors_.setComponent(shift, value);
  }

  // Input.
  std::string_view in_;
  std::size_t pos_ = 0;

  // Groups: one bit per open group (did it save a state?) and the states
  // saved, innermost last.
  GroupState state_;
  std::vector<bool> groupSaved_;
  std::deque<GroupState> saved_;
  bool groupStart_ = false;  // nothing but \* read since the last '{'

  // Characters and bytes.
  std::size_t skip_ = 0;  // characters after a \uN still to skip
  std::string pendingBytes_;
  std::u16string decoded_;
  int documentCodePage_ = kDefaultCodePage;
  bool codePageNamed_ = false;

  // Tables.
  std::int32_t defaultFont_ = 0;
  FontTable fonts_;
  ColorTable colors_;

  // Output.
  std::u16string text_;
  bool wantRuns_;
  RunBuilder runs_;
  // What formatInForce() last worked out, and from what.
  struct FormatKey {
    std::uint8_t flags;
    std::int32_t font, color, halfPoints, defaultFont;
    unsigned fontChanges, colorChanges;
    friend bool operator==(const FormatKey&, const FormatKey&) = default;
  };
  std::optional<FormatKey> formatKey_;
  RtfFormat format_;
};

}  // namespace

bool LooksLikeRtf(std::string_view bytes) { return bytes.starts_with("{\\rtf"); }

std::optional<RtfDocument> ReadRtf(std::string_view bytes) {
  if (!LooksLikeRtf(bytes)) return std::nullopt;
  Reader reader(bytes, true);
  reader.read();
  return RtfDocument{reader.takeText(), reader.takeRuns()};
}

std::optional<std::u16string> ReadRtfText(std::string_view bytes) {
  if (!LooksLikeRtf(bytes)) return std::nullopt;
  Reader reader(bytes, false);
  reader.read();
  return reader.takeText();
}
