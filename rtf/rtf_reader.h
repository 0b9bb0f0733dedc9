#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading rich text (RTF) as word processors, rich-text editors and browsers
// write it: the document's text with its character formatting.
//
// The reader is lenient: a missing closing brace, a stray one, an unknown
// control word or a bad \'hh costs at most a character, never the rest of the
// text. It never recurses, takes time linear in the input, and holds memory
// bounded by a small multiple of it, however deep the groups are nested.

// True when bytes begin with "{\rtf": such a file is read as rich text.
bool LooksLikeRtf(std::string_view bytes);

// Character formatting. Default values mean plain text.
struct RtfFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;  // any kind of underline: single, double, dotted ...
  bool strike = false;     // single or double strike-out
  std::optional<std::uint32_t> color;  // 0xRRGGBB (\cfN in the colour table); nullopt: automatic
  std::optional<int> halfPoints;       // \fsN; nullopt: not said
  std::string fontFace;  // UTF-8 (\fN in the font table); empty: the document's default font
  friend bool operator==(const RtfFormat&, const RtfFormat&) = default;
};

// A stretch of text in one format; start and length count UTF-16 units.
struct RtfRun {
  std::size_t start = 0;
  std::size_t length = 0;
  RtfFormat format;
  friend bool operator==(const RtfRun&, const RtfRun&) = default;
};

struct RtfDocument {
  // The text, paragraphs as lines: \par, \line, \sect, \page and \row end a
  // line with '\n'. It holds no CR and no NUL. A document that ends its last
  // paragraph with \par, as word processors do, ends with '\n'.
  std::u16string text;
  // The maximal runs of equal formatting other than the default, sorted and
  // apart; text that no run covers is plain.
  std::vector<RtfRun> runs;
};

// Reads rich text; std::nullopt only when bytes are not rich text at all
// (LooksLikeRtf is false). What the reader takes:
//   groups, control words and their parameters, control symbols;
//   \'hh bytes in the code page in force: the current font's \fcharsetN or
//     \cpgN, else \ansicpgN, else 936 (GBK); a font of \fcharset0 follows
//     \ansicpgN when the document names one. Consecutive bytes are decoded
//     together, so the two halves of a double-byte character join;
//   \uN (N < 0 stands for N + 65536; outside 0..65535 it is U+FFFD), followed
//     by \ucN replacement characters that are skipped (a \'hh, a control
//     symbol or a character word counts as one; skipping ends with the group);
//   the font table (\fN, \fcharsetN, \cpgN, names), the colour table, \deffN;
//   \b \i \ul (and its kinds, \ulnone, \ul0) \strike \striked \cf \fs \f
//     \plain; \pard and the other paragraph words change nothing here;
//   \par \line \sect \page \row as '\n'; \tab \cell as '\t'; \emdash \endash
//     \emspace \enspace \qmspace \lquote \rquote \ldblquote \rdblquote
//     \bullet \zwj \zwnj \ltrmark \rtlmark; \~ (U+00A0), \_ (U+2011), \{ \}
//     \\ as themselves, \- dropped, a backslash before a line break as '\n';
//   \binN: N bytes of data skipped (to the end when fewer are left);
//   \fldrslt, \listtext and \pntext: shown text, kept.
// What it skips: every group starred with \*; the groups of words that hold
// no document text (\info, \stylesheet, \pict, \header, \footer, \footnote,
// \fldinst, \object, \themedata, \listtable, \rsidtbl, ... see the table in
// rtf_reader.cpp); unknown control words; CR and LF in the file.
std::optional<RtfDocument> ReadRtf(std::string_view bytes);

// The text alone: the same as ReadRtf(bytes)->text, without building runs.
std::optional<std::u16string> ReadRtfText(std::string_view bytes);
