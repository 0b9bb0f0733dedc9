// The rich-text reader on any bytes.
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "rtf_reader.h"
#include "rtf_source.h"
#include "analysed_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<RtfDocument> document = ReadRtf(bytes);
  check(document.has_value() == LooksLikeRtf(bytes));
  if (!document) return 0;

  // The text holds no CR, no NUL and no lone surrogate.
  const std::u16string& text = document->text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    check(u != u'\r' && u != 0);
    if (u >= 0xD800 && u <= 0xDBFF)
      check(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF && (++i, true));
    else
      check(u < 0xDC00 || u > 0xDFFF);
  }

  // Runs lie inside the text, in order, apart, and are not plain.
  std::size_t end = 0;
  for (const RtfRun& run : document->runs) {
    check(run.length > 0 && run.start >= end && run.start + run.length <= text.size());
    check(!(run.format == RtfFormat{}));
    end = run.start + run.length;
  }

  // The text alone, and the analysed text, agree with the document.
  check(ReadRtfText(bytes) == text);
  AnalysedTextBuilder builder;
  builder.append(text);
  check(AnalysedTextOfRtf(bytes) == builder.finish());
  return 0;
}
