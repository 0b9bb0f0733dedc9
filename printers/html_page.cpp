#include "html_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_search.h"
#include "encoding.h"
#include "gb18030_table.h"
#include "report.h"
#include "source_places.h"

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::size_t kPieceBytes = 64 * 1024;

// The page's look. Line numbers are generated content, which is neither
// selected nor copied with the code; the font list names local fonts only.
constexpr std::string_view kStyle =
    "body{margin:0;padding:1em;color:#000;background:#fff;"
    "font-family:\"WenQuanYi Micro Hei\",\"Noto Sans CJK SC\",sans-serif}\n"
    "h1{font-size:1.3em;margin:0 0 .6em;overflow-wrap:anywhere}\n"
    "h2{font-size:1.05em;margin:1.2em 0 .4em}\n"
    "pre,ol.report{font-family:\"WenQuanYi Micro Hei Mono\",\"Noto Sans Mono CJK SC\",monospace;"
    "font-size:15px;line-height:1.45;tab-size:4}\n"
    "pre.src{counter-reset:line;margin:0;padding:.4em 0;border:1px solid #ccc;background:#fcfcfc;"
    "overflow-x:auto}\n"
    ".l{counter-increment:line;display:block;position:relative;padding-left:calc(var(--digits) + 2em)}\n"
    ".l::before{content:counter(line);position:absolute;left:0;top:0;bottom:0;width:var(--digits);"
    "padding:0 .6em 0 .4em;border-right:1px solid #ccc;color:#777;background:#f0f0f0;text-align:right;"
    "user-select:none;-webkit-user-select:none}\n"
    ".l:target{background:#fff4c0}\n"
    ".n{color:rgb(0,0,128)}\n.g{color:rgb(0,128,0)}\n.b{font-weight:bold}\n.f{background:#ffd9d9}\n"
    "pre [id^=t]:target{background:#ffd54f;outline:1px solid #e0a800}\n"
    "p.empty{color:#777}\n"
    "ol.report{list-style:none;margin:0;padding:0}\n"
    "ol.report li{white-space:pre-wrap;padding-left:9ch;text-indent:-9ch}\n"
    "ol.report a{color:inherit;text-decoration:none}\n"
    "ol.report a:hover,ol.report a:focus{background:#e8f0ff;text-decoration:underline}\n"
    "ol.report li.bare{text-indent:0}\n"
    ".at{display:inline-block;width:8ch;margin-right:1ch;text-indent:0;color:#777;text-align:right}\n";

// Characters that go to the page as the byte they are: ASCII but the ones
// HTML gives a meaning to and the control characters.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[static_cast<std::size_t>(b)] = true;
  for (const char c : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(c)] = false;
  plain['\t'] = true;
  return plain;
}();

void AppendNumber(std::size_t n, std::string& out) {
  char digits[20];
  const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendUtf8(char32_t c, std::string& out) {
  char bytes[4];
  std::size_t length;
  if (c < 0x80) {
    bytes[0] = static_cast<char>(c);
    length = 1;
  } else if (c < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    length = 2;
  } else if (c < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    length = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (c >> 18));
    bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    length = 4;
  }
  out.append(bytes, length);
}

// One character as page text. A parser reads control characters other than
// tab as errors, or (CR, FF) as line breaks that would shift the numbering,
// and C1 controls and noncharacters as errors: each keeps its one column as
// a stand-in.
void AppendCharacter(char32_t c, std::string& out) {
  switch (c) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += "&quot;";
      return;
    case '\'':
      out += "&#39;";
      return;
    case '\t':
      out += '\t';
      return;
    default:
      break;
  }
  if (c < 0x20)
    c += 0x2400;
  else if (c == 0x7F)
    c = 0x2421;
  else if ((c >= 0x80 && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || c > 0x10FFFF ||
           (c >= 0xD800 && c <= 0xDFFF))
    c = kReplacementCharacter;
  AppendUtf8(c, out);
}

void AppendUtf16(std::u16string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    AppendCharacter(c, out);
  }
}

// The characters of the two-byte GB18030 sequences (lead 81..FE, trail
// 40..FE), decoded once: most characters of a Chinese text are such, and so
// are the report's labels, and a table is much faster than a call to iconv
// each. 0 where a sequence is not one character, which is decoded alone.
constexpr std::size_t kTrails = 0xFF - 0x40;

const std::vector<char16_t>& TwoByteCharacters() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> characters(std::size_t{0xFF - 0x81} * kTrails);
    std::u16string decoded;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        decoded.clear();
        DecodeGb18030(std::string_view(pair, 2), decoded);
        if (decoded.size() == 1 && decoded[0] != kReplacementCharacter)
          characters[(lead - 0x81) * kTrails + (trail - 0x40)] = decoded[0];
      }
    }
    return characters;
  }();
  return table;
}

// The characters of the text that hold a stretch of bytes, in bytes of whole
// characters: [begin, end). Stretches are asked in text order, as runs give
// them; a character's start is known only by walking from one before it.
class CharacterBounds {
 public:
  explicit CharacterBounds(std::string_view text) : text_(text) {}
  std::pair<std::size_t, std::size_t> operator()(std::size_t start, std::size_t length) {
    const std::size_t begin = characterHolding(start);
    return {begin, std::max(characterHolding(start + length - 1), begin) + length_};
  }

 private:
  // The start of the character that holds byte b; its length in length_.
  std::size_t characterHolding(std::size_t b) {
    if (b < at_) return last_;  // in the character found last
    while (true) {
      if (at_ >= text_.size()) {  // past the text: a byte is a character
        last_ = b;
        at_ = b + 1;
        length_ = 1;
        return b;
      }
      const std::size_t length = Gb18030SequenceLength(text_, at_);
      if (b < at_ + length) {
        last_ = at_;
        length_ = length;
        at_ += length;
        return last_;
      }
      at_ += length;
    }
  }
  std::string_view text_;
  std::size_t at_ = 0;    // where the characters not yet passed begin
  std::size_t last_ = 0;  // the start of the last character passed
  std::size_t length_ = 1;
};

// Walks character runs along with a text's characters, taken in order.
class RunCursor {
 public:
  explicit RunCursor(std::vector<CharacterRun> runs) : runs_(std::move(runs)) {}
  // The run that holds the character at `begin`, or null.
  const CharacterRun* at(std::size_t begin) {
    while (next_ < runs_.size() && runs_[next_].end <= begin) ++next_;
    return next_ < runs_.size() && runs_[next_].begin <= begin ? &runs_[next_] : nullptr;
  }

 private:
  std::vector<CharacterRun> runs_;
  std::size_t next_ = 0;
};

// A report line's span, cut to the text; at least one byte long, so that
// it has a character to stand on.
struct Token {
  std::size_t start;
  std::size_t end;
  std::size_t line;  // the report line's index
};

// Where a report line links to.
struct Target {
  std::size_t anchor = kNone;  // the report line whose id "t<k>" its token has
  SourcePlace place;           // line 0: the line has no link
};

// What a run of characters looks like, and the token it belongs to.
struct Format {
  std::uint8_t color = 0;  // kNoColor, kNavy or kGreen
  bool bold = false;
  bool found = false;
  std::size_t anchor = kNone;
  friend bool operator==(const Format&, const Format&) = default;
};

constexpr std::uint8_t kNoColor = 0, kNavy = 1, kGreen = 2;
constexpr std::uint8_t ColorOf(MarkKind kind) { return kind == MarkKind::Green ? kGreen : kNavy; }

class PageWriter {
 public:
  PageWriter(const HtmlPageSource& source, ByteOutput& out)
      : source_(source),
        out_(out),
        colors_(RunsOverCharacters(source.analysis.marks.colors(), CharacterBounds(source.analysedText))),
        bold_(RunsOverCharacters(source.analysis.marks.bold(), CharacterBounds(source.analysedText))) {}

  void write() {
    collectTokens();
    writeHead();
    writeSource();
    writeReport();
    page_ += "</body>\n</html>\n";
    out_.write(page_);
  }

 private:
  void collectTokens() {
    const std::string_view text = source_.analysedText;
    const LineList& lines = source_.analysis.lines;
    targets_.resize(lines.size());
    tokens_.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const SourceSpan span = lines.span(i);
      if (!span.somewhere() || span.start >= text.size()) continue;
      const std::size_t length = std::clamp<std::size_t>(span.length, 1, text.size() - span.start);
      tokens_.push_back({span.start, span.start + length, i});
    }
    // The scans give spans in text order; any other caller's are put in it,
    // keeping the report's order where spans start together so that the
    // first of them names their anchor.
    const auto byStart = [](const Token& a, const Token& b) { return a.start < b.start; };
    if (!std::is_sorted(tokens_.begin(), tokens_.end(), byStart))
      std::stable_sort(tokens_.begin(), tokens_.end(), byStart);

    for (const Token& token : tokens_) targets_[token.line].place = source_.analysis.linePlaces[token.line];

    if (source_.highlightFindings) {
      std::vector<SourceSpan> spans;
      for (const Finding& finding : source_.analysis.findings)
        if (finding.at.somewhere() && finding.at.start < text.size()) spans.push_back(finding.at);
      std::stable_sort(spans.begin(), spans.end(), [](SourceSpan a, SourceSpan b) { return a.start < b.start; });
      std::vector<MarkRun> found;
      for (const SourceSpan at : spans) {
        const std::size_t end = at.start + std::clamp<std::size_t>(at.length, 1, text.size() - at.start);
        if (!found.empty() && at.start <= found.back().end())
          found.back().length = std::max(found.back().end(), end) - found.back().start;
        else
          found.push_back({at.start, end - at.start, MarkKind::Navy});
      }
      findings_ = RunCursor(RunsOverCharacters(found, CharacterBounds(text)));
    }
  }

  void writeHead() {
    const std::string_view text = source_.analysedText;
    std::size_t lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++lineCount;
    std::size_t digits = 1;
    for (std::size_t rest = lineCount; rest >= 10; rest /= 10) ++digits;

    page_ += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Even a page that held markup by mistake could not run or load anything.
    page_ +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    appendTitle();
    page_ += "</title>\n<style>\n:root{--digits:";
    AppendNumber(digits, page_);
    page_ += "ch}\n";
    page_ += kStyle;
    page_ += "</style>\n</head>\n<body>\n<h1>";
    appendTitle();
    page_ += "</h1>\n";
    lineCount_ = lineCount;
  }

  void flushIfFull() {
    if (page_.size() < kPieceBytes) return;
    out_.write(page_);
    page_.clear();
  }

  void appendTitle() {
    if (source_.title.empty()) {
      page_ += "\xE6\xBA\x90\xE4\xBB\xA3\xE7\xA0\x81";  // "源代码"
      return;
    }
    scratch_.clear();
    DecodeUtf8(source_.title, scratch_);
    AppendUtf16(scratch_, page_);
  }

  void writeSource() {
    page_ += "<h2>\xE6\xBA\x90\xE4\xBB\xA3\xE7\xA0\x81</h2>\n";  // "源代码"
    if (lineCount_ == 0) {
      page_ += "<p class=\"empty\">\xEF\xBC\x88\xE7\xA9\xBA\xEF\xBC\x89</p>\n";  // "（空）"
      return;
    }
    page_ += "<pre class=\"src\">";
    const std::string_view text = source_.analysedText;
    std::size_t lineNumber = 0;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t lineFeed = FindByte(text, pos, '\n');
      std::size_t end = lineFeed;
      if (end > pos && text[end - 1] == '\r') --end;
      page_ += "<span class=\"l\" id=\"L";
      AppendNumber(++lineNumber, page_);
      page_ += "\">";
      writeLine(text.substr(0, end), pos);
      page_ += "\n</span>";
      flushIfFull();
      pos = lineFeed == text.size() ? lineFeed : lineFeed + 1;
    }
    page_ += "</pre>\n";
  }

  // The characters of one line, text[begin, text.size()), in runs of one
  // format. Marks and spans are looked at in bytes and given to whole
  // characters.
  void writeLine(std::string_view text, std::size_t begin) {
    std::size_t runStart = begin;
    Format runFormat;
    bool runHasId = false;
    anchor_ = kNone;
    for (std::size_t i = begin; i < text.size();) {
      const std::size_t end = i + Gb18030SequenceLength(text, i);
      Format format;
      if (const CharacterRun* color = colors_.at(i)) format.color = ColorOf(color->kind);
      format.bold = bold_.at(i) != nullptr;
      format.found = findings_.at(i) != nullptr;
      const bool anchorStarts = takeTokens(i, end);
      format.anchor = anchor_;
      if (anchorStarts || format != runFormat) {
        writeRun(text.substr(runStart, i - runStart), runFormat, runHasId);
        runStart = i;
        runFormat = format;
        runHasId = anchorStarts;
      }
      i = end;
    }
    writeRun(text.substr(runStart), runFormat, runHasId);
  }

  // Takes the tokens that start in the character [begin, end); true when
  // one does, which makes the character the start of an anchor. Tokens that
  // start in a line break keep their link to the line.
  bool takeTokens(std::size_t begin, std::size_t end) {
    bool starts = false;
    for (; nextToken_ < tokens_.size() && tokens_[nextToken_].start < end; ++nextToken_) {
      const Token& token = tokens_[nextToken_];
      if (token.start < begin) continue;
      if (!starts) {
        starts = true;
        anchor_ = token.line;
        anchorEnd_ = token.end;
      }
      anchorEnd_ = std::max(anchorEnd_, token.end);
      targets_[token.line].anchor = anchor_;
    }
    if (!starts && anchor_ != kNone && begin >= anchorEnd_) anchor_ = kNone;
    return starts;
  }

  void writeRun(std::string_view bytes, const Format& format, bool hasId) {
    if (bytes.empty()) return;
    const bool element = format.color != kNoColor || format.bold || format.found || hasId;
    if (element) {
      page_ += "<span";
      if (format.color != kNoColor || format.bold || format.found) {
        page_ += " class=\"";
        std::string_view separator;
        if (format.color != kNoColor) {
          page_ += format.color == kNavy ? "n" : "g";
          separator = " ";
        }
        if (format.bold) {
          page_ += separator;
          page_ += "b";
          separator = " ";
        }
        if (format.found) {
          page_ += separator;
          page_ += "f";
        }
        page_ += "\"";
      }
      if (hasId) {
        page_ += " id=\"t";
        AppendNumber(format.anchor + 1, page_);
        page_ += "\"";
      }
      page_ += ">";
    }
    appendText(bytes);
    if (element) page_ += "</span>";
  }

  // GB18030 bytes as escaped UTF-8, character by character: plain ASCII
  // goes as it is.
  void appendText(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const std::size_t plainStart = i;
      while (i < bytes.size() && kPlainBytes[static_cast<unsigned char>(bytes[i])]) ++i;
      page_.append(bytes.substr(plainStart, i - plainStart));
      if (i == bytes.size()) break;
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b < 0x80) {
        AppendCharacter(b, page_);
        ++i;
        continue;
      }
      const std::size_t length = Gb18030SequenceLength(bytes, i);
      if (length == 2) {
        const auto trail = static_cast<unsigned char>(bytes[i + 1]);
        if (const char16_t c = twoByteCharacters_[(b - 0x81u) * kTrails + (trail - 0x40u)]) {
          AppendCharacter(c, page_);
          i += 2;
          continue;
        }
      }
      scratch_.clear();
      DecodeGb18030(bytes.substr(i, length), scratch_);
      AppendUtf16(scratch_, page_);
      i += length;
    }
  }

  void writeReport() {
    page_ += "<h2>\xE5\x88\x86\xE6\x9E\x90\xE7\xBB\x93\xE6\x9E\x9C</h2>\n<ol class=\"report\">";  // "分析结果"
    const LineList& lines = source_.analysis.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Target& target = targets_[i];
      const bool link = target.place.line != 0;
      page_ += link ? "<li>" : "<li class=\"bare\">";
      if (link) {
        page_ += "<a href=\"#";
        if (target.anchor != kNone) {
          page_ += "t";
          AppendNumber(target.anchor + 1, page_);
        } else {
          page_ += "L";
          AppendNumber(target.place.line, page_);
        }
        page_ += "\"><span class=\"at\">";
        AppendNumber(target.place.line, page_);
        page_ += ":";
        AppendNumber(target.place.column, page_);
        page_ += "</span>";
      }
      bool first = true;
      ForEachShownLine(lines[i], [&](std::string_view shown) {
        if (!first) page_ += "<br>";
        first = false;
        appendText(shown);
      });
      if (link) page_ += "</a>";
      page_ += "</li>\n";
      flushIfFull();
    }
    page_ += "</ol>\n";
  }

  const HtmlPageSource& source_;
  ByteOutput& out_;
  std::string page_;  // written out in pieces of about kPieceBytes
  std::u16string scratch_;
  const std::vector<char16_t>& twoByteCharacters_ = TwoByteCharacters();
  std::size_t lineCount_ = 0;

  std::vector<Token> tokens_;    // in text order
  std::vector<Target> targets_;  // one per report line
  RunCursor colors_;
  RunCursor bold_;
  RunCursor findings_{{}};       // the findings' characters, with highlightFindings
  std::size_t nextToken_ = 0;
  std::size_t anchor_ = kNone;  // the token whose characters are being written
  std::size_t anchorEnd_ = 0;
};

}  // namespace

void WriteHtmlPage(const HtmlPageSource& source, ByteOutput& out) { PageWriter(source, out).write(); }
