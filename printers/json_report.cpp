/*
 * Builds the JSON report in stages, with scratch_ reused as the working buffer in each. The
 * constructor writes the opening up to the "lines" array, and addLine writes each line at once
 * while keeping its source position. addFinding keeps findings only when they are asked for.
 * finish writes the positions, mark runs and findings and closes the object, so it must come after
 * the last addLine, because it closes the "lines" array. AppendJsonString escapes every text
 * value.
 */
#include "json_report.h"

#include "encoding.h"

void AppendJsonString(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string valid;
  // Invalid UTF-8 is repaired by a round trip through UTF-16, and text then views the local copy,
  // so valid must stay alive through the loop.
  if (!CheckUtf8(text).valid) {
    std::u16string decoded;
    DecodeUtf8(text, decoded);
    EncodeUtf8(decoded, valid);
    text = valid;
  }
  out.push_back('"');
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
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

JsonReport::JsonReport(ByteOutput& output, std::string_view file, PlaceFinder& places, bool withFindings)
    : output_(output), places_(places), withFindings_(withFindings) {
  scratch_ = "{";
  // With an empty name the "file" member is left out.
  if (!file.empty()) {
    scratch_ += "\"file\": ";
    AppendJsonString(file, scratch_);
    scratch_ += ", ";
  }
  scratch_ += "\"lines\": [";
  output_.write(scratch_);
}

void JsonReport::addLine(std::string_view line, SourceSpan from) {
  // Every line but the first is preceded by a comma.
  scratch_.assign(firstLine_ ? "" : ", ");
  firstLine_ = false;
  // Scan lines arrive in GB18030 and are converted to UTF-8 before escaping.
  AppendJsonString(Gb18030ToUtf8(line), scratch_);
  output_.write(scratch_);
  if (from.somewhere()) {
    const SourcePlace place = places_.placeOf(from.start);
    positions_.emplace_back(static_cast<std::uint32_t>(place.line), static_cast<std::uint32_t>(place.column));
  } else {
    // A line with no source span is stored as kNowhere for both numbers, which finish writes as
    // null.
    positions_.emplace_back(kNowhere, kNowhere);
  }
}

void JsonReport::addFinding(const Finding& finding) {
  // Without withFindings_ the finding is dropped.
  if (withFindings_) findings_.push_back({finding.rule, places_.placeOf(finding.at.start)});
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
  // Positions and runs may be many: written as they come, in pieces.
  std::string& out = scratch_;
  auto emit = [&] {
    // The buffer is written out once it passes 64 KiB (1 << 16), so memory stays bounded however
    // many entries there are. The last write sends what remains.
    if (out.size() > (1u << 16)) {
      output_.write(out);
      out.clear();
    }
  };
  // The leading "]" closes the "lines" array that the constructor opened.
  out.assign("], \"positions\": [");
  const char* separator = "";
  for (const auto& [line, column] : positions_) {
    out += separator;
    if (line == kNowhere) {
      out += "null";
    } else {
      out += '[';
      out += std::to_string(line);
      out += ", ";
      out += std::to_string(column);
      out += ']';
    }
    separator = ", ";
    emit();
  }
  out += "], \"colors\": [";
  separator = "";
  for (const MarkRun& run : marks.colors()) {
    out += separator;
    appendRun(run, out);
    // Any kind other than Navy is written as "green".
    out += run.kind == MarkKind::Navy ? ", \"navy\"]" : ", \"green\"]";
    separator = ", ";
    emit();
  }
  out += "], \"bold\": [";
  separator = "";
  for (const MarkRun& run : marks.bold()) {
    out += separator;
    appendRun(run, out);
    out += ']';
    separator = ", ";
    emit();
  }
  out += ']';
  if (withFindings_) {
    out += ", \"findings\": [";
    separator = "";
    for (const Found& found : findings_) {
      const RuleText& rule = TextOf(found.rule);
      out += separator;
      out += "{\"rule\": \"";
      out += rule.id;
      out += "\", \"line\": ";
      out += std::to_string(found.place.line);
      out += ", \"column\": ";
      out += std::to_string(found.place.column);
      out += ", \"message\": ";
      AppendJsonString(rule.message, out);
      out += '}';
      separator = ", ";
      emit();
    }
    out += ']';
  }
  // Closes the object with a newline and writes whatever the loops left in the buffer.
  out += "}\n";
  output_.write(out);
}
