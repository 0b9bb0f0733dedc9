/*
 * Reads only the text of rich-text bytes, without formatting runs, and passes it through an
 * AnalysedTextBuilder to make analysed text.
 */
#include "rtf_source.h"

#include "rtf_reader.h"
#include "analysed_text.h"

std::optional<std::string> AnalysedTextOfRtf(std::string_view bytes) {
  std::optional<std::u16string> text = ReadRtfText(bytes);
  if (!text) return std::nullopt;
  AnalysedTextBuilder builder;
  builder.reserve(text->size() + 2);
  builder.append(*text);
  return builder.finish();
}
