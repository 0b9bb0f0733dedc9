/*
 * Writes a scan's outcome as one JSON object, piece by piece. The constructor opens the object and
 * its "lines" array, addLine appends each line converted from GB18030 to UTF-8 and escaped, and
 * finish closes that array, writes the colour and bold runs from a MarkResolver and closes the
 * object. One scratch string is reused for every piece, so finish must come after the last addLine
 * and only once, or the JSON is left unbalanced.
 */
#include "json_report.h"

#include "encoding.h"

void AppendJsonString(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out.push_back(kHex[u >> 4]);
          out.push_back(kHex[u & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

JsonReport::JsonReport(ByteOutput& output) : output_(output) { output_.write("{\"lines\": ["); }

void JsonReport::addLine(std::string_view line, SourceSpan) {
  scratch_.assign(firstLine_ ? "" : ", ");
  firstLine_ = false;
  AppendJsonString(Gb18030ToUtf8(line), scratch_);
  output_.write(scratch_);
}

namespace {

// Appends "[start, length" of a run.
void appendRun(const MarkRun& run, std::string& out) {
  out += '[';
  out += std::to_string(run.start);
  out += ", ";
  out += std::to_string(run.length);
}

}  // namespace

void JsonReport::finish(const MarkResolver& marks) {
  // The runs may be many: written as they come, in pieces.
  std::string& out = scratch_;
  out.assign("],\n \"colors\": [");
  const char* separator = "";
  auto emit = [&] {
    // Once the buffer passes 65536 bytes it is written and emptied, so memory stays bounded
    // however many runs there are; whatever is left goes out with the closing brackets.
    if (out.size() > (1u << 16)) {
      output_.write(out);
      out.clear();
    }
  };
  for (const MarkRun& run : marks.colors()) {
    out += separator;
    appendRun(run, out);
    out += run.kind == MarkKind::Navy ? ", \"navy\"]" : ", \"green\"]";
    separator = ", ";
    emit();
  }
  out += "],\n \"bold\": [";
  separator = "";
  for (const MarkRun& run : marks.bold()) {
    out += separator;
    appendRun(run, out);
    out += ']';
    separator = ", ";
    emit();
  }
  out += "]}\n";
  output_.write(out);
}
