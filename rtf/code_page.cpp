#include "code_page.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "encoding.h"
#include "iconv_converter.h"

static_assert(std::endian::native == std::endian::little, "iconv is asked for UTF-16LE");

namespace {

struct CodePageName {
  int codePage;
  const char* iconvName;  // nullptr: decoded by common's own decoders
};

constexpr std::array<CodePageName, 21> kCodePages{{
    {437, "CP437"},       {850, "CP850"},       {874, "CP874"},   {932, "CP932"},   {936, nullptr},
    {949, "CP949"},       {950, "CP950"},       {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"},
    {1253, "CP1253"},     {1254, "CP1254"},     {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"},
    {1258, "CP1258"},     {1361, "JOHAB"},      {10000, "MACINTOSH"}, {20936, nullptr}, {54936, nullptr},
    {65001, nullptr},
}};

// The slot of a code page in kCodePages, or kCodePages.size().
std::size_t slotOf(int codePage) {
  const auto found = std::find_if(kCodePages.begin(), kCodePages.end(),
                                  [codePage](const CodePageName& entry) { return entry.codePage == codePage; });
  return static_cast<std::size_t>(found - kCodePages.begin());
}

// The conversion of a code page to UTF-16LE, opened on first use and kept per
// thread; nullptr when the C library lacks it.
IconvConverter* decoderFor(std::size_t slot) {
  thread_local std::array<std::unique_ptr<IconvConverter>, kCodePages.size()> decoders;
  if (!decoders[slot]) decoders[slot] = std::make_unique<IconvConverter>("UTF-16LE", kCodePages[slot].iconvName);
  return decoders[slot]->isOpen() ? decoders[slot].get() : nullptr;
}

// Each byte that starts nothing valid is one U+FFFD.
void decode(IconvConverter& decoder, std::string_view bytes, std::u16string& out) {
  // A byte gives at most two units (a pair from a four-byte sequence gives
  // two for four; a single-byte set that decomposes, at most two).
  const std::size_t base = out.size();
  out.resize(base + 2 * bytes.size() + 2);
  char* target = reinterpret_cast<char*>(out.data() + base);
  std::size_t targetLeft = (out.size() - base) * sizeof(char16_t);
  decoder.convertAll(bytes, 1, kUtf16LeReplacement, target, targetLeft);
  // Sets that compose characters hold the last one back until told the end.
  decoder.finish(target, targetLeft);
  out.resize(out.size() - targetLeft / sizeof(char16_t));
}

}  // namespace

int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;    // ANSI
    case 2: return 1252;    // symbol fonts: their bytes shown as Western ones
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GBK
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    case 254: return 437;   // PC 437
    case 255: return 850;   // OEM
    default: return 0;
  }
}

bool IsKnownCodePage(int codePage) {
  const std::size_t slot = slotOf(codePage);
  if (slot == kCodePages.size()) return false;
  return kCodePages[slot].iconvName == nullptr || decoderFor(slot) != nullptr;
}

void DecodeCodePage(int codePage, std::string_view bytes, std::u16string& out) {
  const std::size_t slot = slotOf(codePage);
  if (codePage == 65001) {
    DecodeUtf8(bytes, out);
    return;
  }
  IconvConverter* decoder = slot < kCodePages.size() && kCodePages[slot].iconvName ? decoderFor(slot) : nullptr;
  if (decoder)
    decode(*decoder, bytes, out);
  else
    DecodeGb18030(bytes, out);  // 936 and its relatives, and what is not known
}
