/*
 * Produces a SARIF 2.1.0 log in two layers. SarifResults collects each finding of one source: its
 * rule, its line and column, and the length in code points of its text within its line. Its
 * results method renders these as comma-separated result objects. SarifLog writes the header with
 * the tool's rule table when it is built, appends each source's results with separating commas,
 * and closes the log at finish. ruleIndex is a position in tool.rules, so both classes need the
 * same rule list.
 */
#include "sarif.h"

#include <algorithm>

#include "encoding.h"
#include "json_report.h"

namespace {

std::size_t indexOf(const SarifTool& tool, Rule rule) {
  // A rule missing from the list gives tool.rules.size().
  return static_cast<std::size_t>(std::find(tool.rules.begin(), tool.rules.end(), rule) - tool.rules.begin());
}

void appendNumber(std::size_t n, std::string& out) { out += std::to_string(n); }

// {"text": "..."}
void appendMessage(std::string_view text, std::string& out) {
  out += "{\"text\": ";
  AppendJsonString(text, out);
  out += '}';
}

}  // namespace

std::string UriOf(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = path.starts_with('/') ? "file://" : "";
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    const bool unreserved = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~' || c == '/';
    if (unreserved) {
      uri.push_back(c);
    } else {
      // Each other byte becomes %XX in upper-case hex, so a multi-byte UTF-8 character gives one
      // escape per byte, and a space gives %20.
      uri.push_back('%');
      uri.push_back(kHex[b >> 4]);
      uri.push_back(kHex[b & 0xF]);
    }
  }
  return uri;
}

SarifResults::SarifResults(std::string_view file, PlaceFinder& places, const SarifTool& tool)
    : uri_(UriOf(file)), places_(places), tool_(tool) {}

void SarifResults::addFinding(const Finding& finding) {
  const SourcePlace place = places_.placeOf(finding.at.start);
  const PlaceFinder::LineAt at = places_.lineAt(finding.at.start);
  std::u16string text;
  // The finding's bytes are cut at the end of its line, at the line's size minus the finding's
  // offset in it. A finding that runs past its line counts only its first line.
  DecodeGb18030(places_.textOf(finding.at).substr(0, at.line.size() - at.offsetInLine), text);
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(IsLowSurrogate(text[i]) && i > 0 && IsHighSurrogate(text[i - 1]))) ++length;
  // At least 1, so an empty finding still covers one character.
  found_.push_back({finding.rule, place, std::max<std::size_t>(length, 1)});
}

std::vector<std::size_t> SarifResults::lines() const {
  std::vector<std::size_t> lines;
  for (const Found& found : found_) lines.push_back(found.place.line);
  // The lines are sorted so that results can find each finding's entry in lineStarts by binary
  // search.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string SarifResults::results(const std::vector<std::size_t>& lineStarts) const {
  const std::vector<std::size_t> sortedLines = lines();
  std::string out;
  for (std::size_t k = 0; k < found_.size(); ++k) {
    const Found& found = found_[k];
    const RuleText& rule = TextOf(found.rule);
    // Results of one source are separated by a comma and newline; commas between sources come from
    // SarifLog::add.
    if (k != 0) out += ",\n";
    out += "{\"ruleId\": \"";
    out += rule.id;
    out += "\", \"ruleIndex\": ";
    appendNumber(indexOf(tool_, found.rule), out);
    out += ", \"level\": \"";
    out += rule.severity;
    out += "\", \"message\": ";
    appendMessage(rule.message, out);
    out += ", \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
    AppendJsonString(uri_, out);
    out += "}, \"region\": {\"startLine\": ";
    appendNumber(found.place.line, out);
    out += ", \"startColumn\": ";
    appendNumber(found.place.column, out);
    if (!lineStarts.empty()) {
      // lineStarts follows sorted lines(), so lower_bound finds the finding's line. Its start plus
      // column − 1 is the offset: a start of 10 and column 1 give charOffset 10.
      const auto at = std::lower_bound(sortedLines.begin(), sortedLines.end(), found.place.line) - sortedLines.begin();
      out += ", \"charOffset\": ";
      appendNumber(lineStarts[static_cast<std::size_t>(at)] + found.place.column - 1, out);
    }
    out += ", \"charLength\": ";
    appendNumber(found.length, out);
    out += "}}}]}";
  }
  return out;
}

SarifLog::SarifLog(ByteOutput& output, const SarifTool& tool) : output_(output) {
  std::string out =
      "{\"version\": \"2.1.0\", "
      "\"$schema\": \"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json\", "
      "\"runs\": [{\"tool\": {\"driver\": {\"name\": ";
  AppendJsonString(tool.name, out);
  out += ", \"version\": ";
  AppendJsonString(tool.version, out);
  // Where to learn more: the tool's manual page.
  out += ", \"informationUri\": ";
  AppendJsonString("man:" + std::string(tool.name) + "(1)", out);
  out += ", \"rules\": [";
  for (std::size_t k = 0; k < tool.rules.size(); ++k) {
    const RuleText& rule = TextOf(tool.rules[k]);
    if (k != 0) out += ", ";
    out += "{\"id\": \"";
    out += rule.id;
    out += "\", \"shortDescription\": ";
    appendMessage(rule.message, out);
    out += ", \"fullDescription\": ";
    // The rule's help text serves as both fullDescription and help.
    appendMessage(rule.help, out);
    out += ", \"help\": ";
    appendMessage(rule.help, out);
    out += ", \"defaultConfiguration\": {\"level\": \"";
    out += rule.severity;
    out += "\"}}";
  }
  // The "results" array is left open for add and finish.
  out += "]}}, \"columnKind\": \"unicodeCodePoints\", \"results\": [\n";
  output_.write(out);
}

void SarifLog::add(std::string_view results) {
  // A source with no results writes nothing, so no stray comma appears.
  if (results.empty()) return;
  // A comma goes before every non-empty batch but the first.
  if (!first_) output_.write(",\n");
  first_ = false;
  output_.write(results);
}

// Closes the results array, the run, the runs array and the log.
void SarifLog::finish() { output_.write("\n]}]}\n"); }
