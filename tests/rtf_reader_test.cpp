/*
 * Tests the RTF reader. LooksLikeRtf must accept only text that begins with the exact signature.
 * ReadRtf must return plain UTF-16 text and its runs of formatting, ReadRtfText must return the
 * same text, and AnalysedTextOfRtf must give CR LF lines. Each case passed to check() converts the
 * text back to UTF-8 for comparison and renders each run through describe(), so a document's whole
 * formatting compares as one vector of strings. check() also asserts rules on the text and the
 * runs. Global operator new and delete are replaced to track heap bytes in use and their peak, so
 * the deep-nesting test can bound a read's memory by its input size.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "encoding.h"
#include "rtf_reader.h"
#include "rtf_source.h"
#include "support.h"

// The heap in use and its peak, to show that the reader's memory stays
// within a small multiple of its input.
namespace {
// Bytes allocated through the replaced operators and not yet released. They are counted by
// malloc_usable_size on both sides, so each release subtracts exactly what its allocation added.
std::atomic<std::size_t> gHeapInUse{0};
// Highest value gHeapInUse has reached. DeepNestingIsSafeAndSmall resets it to the current use
// before each read, so it then measures that read alone.
std::atomic<std::size_t> gHeapPeak{0};

// A zero-byte request still asks malloc for one byte, so a distinct non-null pointer comes back. A
// failed malloc throws bad_alloc instead of returning null, as operator new must.
void* allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  // The usable size can exceed the request. Counting it here and in release keeps the figure
  // balanced.
  const std::size_t now = gHeapInUse += malloc_usable_size(p);
  std::size_t peak = gHeapPeak;
  // A failed compare-exchange reloads peak with the current value. The loop therefore stops once
  // the peak is already at least now, and concurrent allocations can only raise it.
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void release(void* p) {
  // Deleting null must do nothing, and the count must stay unchanged.
  if (p == nullptr) return;
  gHeapInUse -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

// The plain and array forms all go through allocate and release, so container growth inside the
// reader shows in the counters.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
// The sized deletes ignore the given size and subtract the usable size, matching what allocate
// added.
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

// Expectations are written as UTF-8 literals, so the reader's UTF-16 text is converted before
// comparing.
std::string utf8(std::u16string_view text) {
  std::string out;
  EncodeUtf8(text, out);
  return out;
}

// A run as one readable line: where it starts, its text, then its format.
//   7 "bold" b i u s #FF0000 24 'Arial'
std::string describe(const RtfRun& run, std::u16string_view text) {
  // start and length count UTF-16 units of the document text, so the run is cut out before
  // conversion. A surrogate pair counts as two units.
  std::string line = std::to_string(run.start) + " \"" + utf8(text.substr(run.start, run.length)) + "\"";
  const RtfFormat& f = run.format;
  if (f.bold) line += " b";
  if (f.italic) line += " i";
  if (f.underline) line += " u";
  if (f.strike) line += " s";
  // A colour prints as six upper-case hex digits, such as "#FF0000" for 0xFF0000. A size prints as
  // its raw half-point value, so 24 is twelve points.
  if (f.color) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(*f.color));
    line += std::string(" #") + hex;
  }
  if (f.halfPoints) line += " " + std::to_string(*f.halfPoints);
  if (!f.fontFace.empty()) line += " '" + f.fontFace + "'";
  return line;
}

std::vector<std::string> describe(const RtfDocument& document) {
  std::vector<std::string> lines;
  // One string per run, in order, so comparing two vectors compares the runs' order as well as
  // their formats.
  for (const RtfRun& run : document.runs) lines.push_back(describe(run, document.text));
  return lines;
}

// The text must hold no CR, no NUL and no surrogate that is not half of a pair.
void expectWellFormedText(std::u16string_view text) {
  auto high = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  auto low = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE("unit " + std::to_string(i));
    EXPECT_NE(text[i], u'\r');
    EXPECT_NE(text[i], u'\0');
    // A high surrogate directly followed by a low one is a pair, and both units are passed. Any
    // other surrogate unit, high or low, fails the expectation.
    if (high(text[i]) && i + 1 < text.size() && low(text[i + 1]))
      ++i;
    else
      EXPECT_FALSE(high(text[i]) || low(text[i]));
  }
}

// The runs must be sorted, apart, inside the text, and not plain.
void expectWellFormedRuns(const RtfDocument& document) {
  // end is where the previous run stopped. Each run must start at or after it, so runs are sorted
  // and never overlap. A run must also be non-empty and carry a format other than the default.
  std::size_t end = 0;
  for (const RtfRun& run : document.runs) {
    EXPECT_GE(run.start, end);
    EXPECT_GT(run.length, 0u);
    EXPECT_NE(run.format, RtfFormat{});
    end = run.start + run.length;
  }
  EXPECT_LE(end, document.text.size());
}

// TEST_DATA_DIR comes from the build. Fixtures live in its rtf subdirectory.
std::string fixture(const std::string& name) { return ReadFileBytes(TEST_DATA_DIR "/rtf/" + name); }

struct Case {
  const char* name;
  std::string rtf;
  std::string text;                // UTF-8
  // Left empty, this says the whole text is plain, since runs exist only for formats other than
  // the default.
  std::vector<std::string> runs = {};  // as describe() gives them
};

void check(const Case& c) {
  SCOPED_TRACE(std::string(c.name) + ": " + c.rtf);
  const std::optional<RtfDocument> document = ReadRtf(c.rtf);
  // A rejected input ends the case here, because the checks below dereference the document.
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(utf8(document->text), c.text);
  EXPECT_EQ(describe(*document), c.runs);
  expectWellFormedText(document->text);
  expectWellFormedRuns(*document);
  // The text-only entry point is held to the same text on every case, so the two paths cannot
  // drift apart.
  EXPECT_EQ(ReadRtfText(c.rtf), document->text);
}

// A document around a body, as a minimal writer makes it.
std::string doc(const std::string& body) { return "{\\rtf1\\ansi " + body + "}"; }

TEST(LooksLikeRtf, OnlyWhatBeginsWithTheSignature) {
  EXPECT_TRUE(LooksLikeRtf("{\\rtf1\\ansi x}"));
  EXPECT_TRUE(LooksLikeRtf("{\\rtf"));
  // Each of these fails the exact prefix test: empty, too short, upper case, a leading space, a
  // byte-order mark, and ordinary source. All three entry points must refuse them.
  for (const std::string bytes : {"", "{\\rt", "{\\RTF1 x}", " {\\rtf1 x}", "\xEF\xBB\xBF{\\rtf1 x}", "program x;"}) {
    SCOPED_TRACE(bytes);
    EXPECT_FALSE(LooksLikeRtf(bytes));
    EXPECT_EQ(ReadRtf(bytes), std::nullopt);
    EXPECT_EQ(ReadRtfText(bytes), std::nullopt);
  }
}

// Files written by hand in the manner of the common writers.
TEST(ReadRtf, SamplesOfCommonWriters) {
  // Each run's start is a UTF-16 offset. For example, "第一章 Introduction\n" is 3 + 1 + 12 + 1 = 17
  // units, so the second run starts at 17.
  const Case cases[] = {
      {"word processor: tables, styles, info, rsids, theme data; Chinese under a Western font",
       fixture("word_verbose.rtf"),
       "第一章 Introduction\nPlain, italic, underlined, struck and red.\n中文测试，x := 1;\n",
       {"0 \"第一章 Introduction\n\" b 28", "17 \"Plain, \" 21", "24 \"italic\" i 21", "30 \", \" 21",
        "32 \"underlined\" u 21", "42 \", \" 21", "44 \"struck\" s 21", "50 \" and \" 21", "55 \"red\" #FF0000 21",
        "58 \".\n\" 21", "60 \"中文测试\" 21 '宋体'", "64 \"，\" 21", "65 \"x := 1;\" #000080 20 'Consolas'",
        "72 \"\n\" 21"}},
      {"simple editor, Chinese in code page 936, a NUL after the end", fixture("editor_minimal.rtf"),
       "你好, world!\n蓝色\n",
       {"0 \"你好\" 22", "2 \", \" 22 'Calibri'", "4 \"world\" b 22 'Calibri'", "9 \"!\n\" 22 'Calibri'",
        "11 \"蓝色\" #0000FF 22", "13 \"\n\" 22 'Calibri'"}},
      {"\\u with \\uc1, \\uc2 and \\uc0; a pair of surrogates", fixture("unicode.rtf"),
       "Café “quoted”\n中文—dash😀 end（\n", {"0 \"Café “quoted”\n\" 24"}},
      {"fonts of \\fcharset134 and 136 under \\ansicpg1252", fixture("charset134_under_1252.rtf"),
       "Café 中文中文 naïve\n",
       {"0 \"Café \" 22", "5 \"中文\" 22 'SimSun'", "7 \"中文\" 22 'PMingLiU'", "9 \" naïve\n\" 22"}},
      {"pictures in hex and \\bin, fields, an object", fixture("pictures_fields.rtf"),
       "Before after.\nBinary: done\nexample 链接 and 3.\nObject gone.\n",
       {"0 \"Before after.\nBinary: done\n\" 20", "27 \"example 链接\" u #0563C1 20",
        "37 \" and 3.\nObject gone.\n\" 20"}},
      {"truncated inside a group and inside a \\'hh", fixture("truncated.rtf"),
       "program Demo;\nbegin\n  writeln('你好');\nend.你\uFFFD",
       {"0 \"program Demo;\n\" 24", "14 \"begin\n  writeln('你好');\nend.你\uFFFD\" b 24"}},
      {"copied from a browser: flat font table, backslash line ends", fixture("browser_copy.rtf"),
       "Copied from a page: \n中文 测试\nif (a = b)\n“Quotes” — dash",
       {"0 \"Copied from a page: \n\" #000000 28", "21 \"中文 测试\n\" #000000 28 'PingFangSC-Regular'",
        "27 \"if (a = b)\" #CC0000 28 'Courier'", "37 \"\n\" #000000 28 'Courier'",
        "38 \"“Quotes” — dash\" #000000 28"}},
  };
  for (const Case& c : cases) check(c);
}

TEST(ReadRtf, ControlWords) {
  // The colour table's first entry is empty. \cf0 therefore means automatic colour and gives no
  // run, \cf1 and \cf2 pick red and green, and \cf9 lies past the table and also gives none.
  const std::string colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
  // Without \deff, font 0 is the default and its face is never shown. After \deff1, Courier New is
  // the default and Arial becomes a named face in its runs.
  const std::string fonts = "{\\fonttbl{\\f0 Arial;}{\\f1\\fnil Courier New;}}";
  const Case cases[] = {
      {"\\b, \\b0", doc("\\b bold\\b0  plain"), "bold plain", {"0 \"bold\" b"}},
      {"\\i, \\i0", doc("\\i x\\i0 y"), "xy", {"0 \"x\" i"}},
      {"\\ul, \\ulnone, \\uldb, \\ul0", doc("\\ul a\\ulnone b\\uldb c\\ul0 d"), "abcd", {"0 \"a\" u", "2 \"c\" u"}},
      {"\\ulc is a colour, not a line", doc("\\ulc1 a"), "a"},
      {"\\strike, \\striked1", doc("\\strike s\\strike0 t\\striked1 u"), "stu", {"0 \"s\" s", "2 \"u\" s"}},
      {"\\cf: table entry, automatic, beyond the table", doc(colors + "\\cf1 r\\cf2 g\\cf0 a\\cf9 z"), "rgaz",
       {"0 \"r\" #FF0000", "1 \"g\" #008000"}},
      {"\\fs, \\fs0, \\fs alone", doc("\\fs32 big\\fs0 x\\fs y"), "bigxy", {"0 \"big\" 32", "4 \"y\" 24"}},
      {"\\f: named, the default font, unknown", doc(fonts + "\\f1 c\\f0 a\\f7 z"), "caz", {"0 \"c\" 'Courier New'"}},
      {"\\deff names the default font", doc("\\deff1" + fonts + "\\f1 c\\f0 a"), "ca", {"1 \"a\" 'Arial'"}},
      {"\\plain", doc(colors + fonts + "\\b\\i\\ul\\strike\\cf1\\fs20\\f1 x\\plain y"), "xy",
       {"0 \"x\" b i u s #FF0000 20 'Courier New'"}},
      {"\\pard keeps the characters' format", doc("\\b a\\pard b"), "ab", {"0 \"ab\" b"}},
      {"a group's format ends with it", doc("{\\b a{\\i b}c}d"), "abcd", {"0 \"a\" b", "1 \"b\" b i", "2 \"c\" b"}},
      {"equal formats join across groups", doc("{\\b a}{\\b b}"), "ab", {"0 \"ab\" b"}},
      {"breaks and tabs", doc("a\\par b\\line c\\tab d\\sect e\\page f\\cell g\\row h"), "a\nb\nc\td\ne\nf\tg\nh"},
      {"backslash before a line end", doc("a\\\r\nb\\\nc"), "a\nb\nc"},
      {"line ends in the file are no text", doc("a\r\nb\rc\nd"), "abcd"},
      {"named characters", doc("\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet"), "—–‘’“”•"},
      {"control symbols", doc("a\\~b\\-c\\_d\\{\\}\\\\"), "a\u00A0bc\u2011d{}\\"},
      {"\\'hh in code page 936, joined across a line end", doc("\\'d6\r\n\\'d0\\'ce\\'c4"), "中文"},
      {"\\'hh below 0x80", doc("\\'41\\'7b"), "A{"},
      {"bytes above 0x7F in the file", doc("\xD6\xD0 x"), "中 x"},
      {"\\u, then \\uc1 skips one", doc("\\u20013?\\u25991?"), "中文"},
      {"\\uc2 skips two \\'hh", doc("\\uc2\\u20013\\'d6\\'d0x"), "中x"},
      {"\\uc0 skips nothing", doc("\\uc0\\u20013 x"), "中x"},
      {"\\uN below zero", doc("\\u-248?"), "（"},
      {"\\uc belongs to its group", doc("{\\uc0\\u20013}\\u25991?"), "中文"},
      {"skipping stops at a group's end", doc("{\\uc3\\u20013 a}bc"), "中bc"},
      {"a control symbol counts as one", doc("\\u20013\\{x"), "中x"},
      {"a character word counts as one", doc("\\u20013\\bullet x"), "中x"},
      {"format words do not count", doc("\\u20013\\b ?x"), "中x", {"1 \"x\" b"}},
      {"\\bin skips its data", doc("a\\bin4 {}\\\\b"), "ab"},
      {"\\bin without a space", doc("a\\bin2xyb"), "ab"},
      {"\\* skips the group", doc("a{\\*\\unknown x{y}z}b"), "ab"},
      {"destinations without text", doc("{\\info{\\title t}}{\\stylesheet{\\s1 Heading;}}{\\header h}a{\\footnote n}"),
       "a"},
      {"a field's result is kept", doc("{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}"), "link"},
      {"list text is kept", doc("{\\listtext 1.\\tab}item"), "1.\titem"},
  };
  for (const Case& c : cases) check(c);
}

TEST(ReadRtf, CodePageInForce) {
  // Bytes under a default font of the given character set.
  auto under = [](int charset, const std::string& bytes) {
    // The bytes sit under a document whose default font, f1, has the given \fcharset. They decode
    // by that set's code page unless the case says otherwise.
    return doc("\\deff1{\\fonttbl{\\f1\\fcharset" + std::to_string(charset) + " F;}}" + bytes);
  };
  // When neither \ansicpg nor a font names a usable code page, the reader falls back to 936. The
  // first, third and "unknown set" cases show this.
  const Case cases[] = {
      {"nothing said: 936", doc("\\'d6\\'d0"), "中"},
      {"\\ansicpg1251", doc("\\ansicpg1251 \\'e0"), "а"},
      {"unknown \\ansicpg: 936", doc("\\ansicpg99999 \\'d6\\'d0"), "中"},
      {"\\mac", doc("\\mac \\'8e"), "é"},
      {"134 GBK", under(134, "\\'d6\\'d0"), "中"},
      {"136 Big5", under(136, "\\'a4\\'a4"), "中"},
      {"128 Shift-JIS", under(128, "\\'82\\'a0"), "あ"},
      {"129 Hangul", under(129, "\\'b0\\'a1"), "가"},
      {"161 Greek", under(161, "\\'e1"), "α"},
      {"162 Turkish", under(162, "\\'fd"), "ı"},
      {"177 Hebrew", under(177, "\\'e0"), "א"},
      {"178 Arabic", under(178, "\\'c7"), "ا"},
      {"186 Baltic", under(186, "\\'e0"), "ą"},
      {"204 Cyrillic", under(204, "\\'e0"), "а"},
      {"222 Thai", under(222, "\\'a1"), "ก"},
      {"238 Central European", under(238, "\\'9a"), "š"},
      {"0 without \\ansicpg: 1252", under(0, "\\'e9"), "é"},
      {"0 follows \\ansicpg936", "{\\rtf1\\ansi\\ansicpg936\\deff1{\\fonttbl{\\f1\\fcharset0 F;}}\\'d6\\'d0}", "中"},
      {"1, the default set, follows the document", "{\\rtf1\\ansicpg1253\\deff1{\\fonttbl{\\f1\\fcharset1 F;}}\\'e1}",
       "α"},
      {"unknown set: the document's", under(99, "\\'d6\\'d0"), "中"},
      {"\\cpg of a font", doc("\\deff1{\\fonttbl{\\f1\\cpg950 F;}}\\'a4\\'a4"), "中"},
      {"the current font's set", doc("{\\fonttbl{\\f1\\fcharset128 F;}}\\f1 \\'82\\'a0"), "あ", {"0 \"あ\" 'F'"}},
      {"a font name in its own set", doc("{\\fonttbl{\\f1\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\f1 x"), "x",
       {"0 \"x\" '宋体'"}},
      {"a font name by \\u, trimmed", doc("{\\fonttbl{\\f1  \\u23435?\\u20307? ;}}\\f1 x"), "x", {"0 \"x\" '宋体'"}},
  };
  for (const Case& c : cases) check(c);
}

// Strange input costs at most a character, never the rest of the text.
TEST(ReadRtf, LenientWithBadInput) {
  // Each case loses at most the bad construct. A \fs past int range clamps to 2147483647, and a
  // bad \' becomes U+FFFD while the bytes after it stay text.
  const Case cases[] = {
      {"stray closing braces", "{\\rtf1 {\\b a}} b}} c}", "a b c", {"0 \"a\" b"}},
      {"missing closing braces", "{\\rtf1 {\\b a{\\i b", "ab", {"0 \"a\" b", "1 \"b\" b i"}},
      {"unknown words", doc("a\\foo b\\bar12 c\\x-5 d"), "abcd"},
      {"a very long word", doc("a\\" + std::string(1000, 'w') + "99 b"), "ab"},
      {"a huge parameter", doc("\\fs99999999999999999999 a"), "a", {"0 \"a\" 2147483647"}},
      {"a minus without digits", doc("\\b-x"), "-x", {"0 \"-x\" b"}},
      {"\\' without hex digits", doc("a\\'zzb"), "a\uFFFDzzb"},
      {"\\' with one hex digit", doc("a\\'4gb"), "a\uFFFDgb"},
      {"a byte that starts nothing", doc("\\'d6\\'d0\\'ff\\'ce\\'c4"), "中\uFFFD文"},
      {"half a character before a group", doc("{\\'d6}{\\'d0}x"), "\uFFFD\uFFFDx"},
      {"\\' at the end", "{\\rtf1 a\\'", "a\uFFFD"},
      {"a backslash at the end", "{\\rtf1 a\\", "a"},
      {"a word at the end", "{\\rtf1 a\\b", "a"},
      {"\\u above 65535", doc("\\u70000?x"), "\uFFFDx"},
      {"\\u below -32768", doc("\\u-40000?x"), "\uFFFDx"},
      {"a lone surrogate", doc("\\u-10179?x"), "\uFFFDx"},
      {"NUL and CR are no text", doc("\\u0?a\\u13?b\\'00c\\'0d\\'0ad"), "abc\nd"},
      {"\\bin longer than the rest", doc("a\\bin2147483647 lost"), "a"},
      {"\\bin beyond any int", doc("a\\bin99999999999999 lost"), "a"},
      {"\\bin below zero", doc("a\\bin-5 b"), "ab"},
      {"\\bin inside a skipped group", doc("{\\*\\x\\bin3 }}}b}c"), "c"},
      {"a destination word in the document's own group", "{\\rtf1 a\\info b\\pict c}", "abc"},
      {"\\* in the document's own group", "{\\rtf1 a\\*\\x b}", "ab"},
      {"text after the document", "{\\rtf1 a}b", "ab"},
      {"font table without its brace", "{\\rtf1{\\fonttbl{\\f0 A;}}{\\fonttbl\\f1 B", ""},
      {"color table without a last ;", doc("{\\colortbl;\\red1\\green2\\blue3}\\cf1 x"), "x", {"0 \"x\" #010203"}},
      {"\\uc out of range", doc("\\uc-3\\u20013 x\\uc99999\\u20013 abc"), "中x中"},
      {"only the signature", "{\\rtf", ""},
  };
  for (const Case& c : cases) check(c);
}

// Deep nesting: no recursion, and a state is saved only for a group that
// changes it, so memory stays a small multiple of the input.
TEST(ReadRtf, DeepNestingIsSafeAndSmall) {
  // One million levels makes every input at least two million bytes. Recursion or a saved state
  // per group would show in the heap peak or as a stack overflow.
  constexpr std::size_t kDepth = 1'000'000;
  std::string changing = "{\\rtf1 ";
  // \b0 and \b alternate, so every group really changes the state. The innermost, i = 999999, is
  // \b, so x is bold.
  for (std::size_t i = 0; i < kDepth; ++i) changing += i % 2 == 0 ? "{\\b0 " : "{\\b ";
  changing += "x" + std::string(kDepth, '}') + "y}";
  // The groups hold no control words, so none of them has a state to save.
  std::string plainGroups = "{\\rtf1 " + std::string(kDepth, '{') + "x" + std::string(kDepth, '}') + "y}";
  // Never closed: reading to the end must still keep x, with the bold set inside the groups.
  std::string unclosed = "{\\rtf1 " + std::string(kDepth, '{') + "\\b x";
  std::string stray = "{\\rtf1 x" + std::string(kDepth, '}') + "y";
  std::string skipped = "{\\rtf1 x";
  // Each skipped destination nests inside the previous one, so the skipping itself must track
  // depth without recursing.
  for (std::size_t i = 0; i < kDepth; ++i) skipped += "{\\*\\d ";
  skipped += std::string(kDepth, '}') + "y}";
  const struct {
    const char* name;
    // A reference, so the million-byte inputs are not copied into the case table.
    const std::string& rtf;
    std::string text;
    std::vector<std::string> runs;
  } cases[] = {
      {"each group changes the state", changing, "xy", {"0 \"x\" b"}},
      {"groups that change nothing", plainGroups, "xy", {}},
      {"groups never closed", unclosed, "x", {"0 \"x\" b"}},
      {"closing braces without groups", stray, "xy", {}},
      {"skipped destinations", skipped, "xy", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = gHeapInUse;
    // The peak restarts at the current use, so peak minus before is the most extra heap the read
    // held at once, its result included.
    gHeapPeak = before;
    const std::optional<RtfDocument> document = ReadRtf(c.rtf);
    const std::size_t used = gHeapPeak - before;
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(utf8(document->text), c.text);
    EXPECT_EQ(describe(*document), c.runs);
    // At most six heap bytes per input byte. The plainGroups input is 7 + 1,000,000 + 1 +
    // 1,000,000 + 2 = 2,000,010 bytes, so it may peak at 12,000,060.
    EXPECT_LE(used, 6 * c.rtf.size()) << "peak heap " << used << " for " << c.rtf.size() << " bytes";
  }
}

// Each line ends with CR LF, even the last one without \par. An empty document gives empty text,
// non-RTF gives nullopt, and characters outside GBK come out as four-byte GB18030 sequences.
TEST(AnalysedTextOfRtf, LinesInGb18030WithCrLf) {
  const struct {
    const char* name;
    std::string rtf;
    std::optional<std::string> text;
  } cases[] = {
      {"paragraphs", "{\\rtf1 a\\par b\\par}", "a\r\nb\r\n"},
      {"last line without \\par", "{\\rtf1 a\\line b}", "a\r\nb\r\n"},
      {"Chinese", "{\\rtf1\\ansicpg936 \\'d6\\'d0\\u25991?}", Gbk("中文\r\n")},
      {"outside GBK", "{\\rtf1 \\u-10179?\\u-8704?}", "\x94\x39\xFC\x36\r\n"},
      {"empty", "{\\rtf1}", ""},
      {"not rich text", "abc", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnalysedTextOfRtf(c.rtf), c.text);
  }
}

}  // namespace
