#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "rules.h"
#include "sinks.h"
#include "source_places.h"

// The findings of a batch of sources as one SARIF 2.1.0 log (UTF-8 JSON), as
// code-scanning services take it:
//   {"version": "2.1.0", "$schema": "...", "runs": [{
//     "tool": {"driver": {"name": "ceqcheck-cli", "version": "1.0.0", "rules": [
//       {"id": "if-line-assignment", "shortDescription": {"text": ...}, "help": {"text": ...}, ...}]}},
//     "columnKind": "unicodeCodePoints",
//     "results": [{"ruleId": "if-line-assignment", "ruleIndex": 0, "level": "warning",
//       "message": {"text": ...},
//       "locations": [{"physicalLocation": {"artifactLocation": {"uri": "src/main.c"},
//         "region": {"startLine": 2, "startColumn": 1, "charOffset": 10, "charLength": 15}}}]}, ...]}]}
// One run of the tool; a result for each finding. Columns, offsets and
// lengths count characters (code points); the offset counts from the start
// of the file, each line break as the file holds it.

// What the log says of the tool.
struct SarifTool {
  std::string_view name;     // "ceqcheck-cli"
  std::string_view version;  // "1.0.0"
  std::span<const Rule> rules;
};

// The results of one source, gathered as its scan finds them.
class SarifResults final : public FindingSink {
 public:
  // file: the source as the user named it. places must see every piece of
  // the text.
  SarifResults(std::string_view file, PlaceFinder& places, const SarifTool& tool);
  void addFinding(const Finding& finding) override;

  // The lines that hold the findings, none smaller than the one before.
  std::vector<std::size_t> lines() const;
  // The results as members of the log's "results" array, each followed by a
  // comma but the last of the batch (the log sees to that). lineStarts: the
  // characters before each of lines(), in the same order; empty when they
  // are not known (rich text, standard input that is gone): no offsets.
  std::string results(const std::vector<std::size_t>& lineStarts) const;
  bool empty() const { return found_.empty(); }

 private:
  struct Found {
    Rule rule;
    SourcePlace place;
    std::size_t length;  // characters, within the line
  };
  std::string uri_;
  PlaceFinder& places_;
  const SarifTool& tool_;
  std::vector<Found> found_;
};

// Writes the log: its start at once, then the results of each source as
// they are given, and its end at finish().
class SarifLog {
 public:
  SarifLog(ByteOutput& output, const SarifTool& tool);
  void add(std::string_view results);
  void finish();

 private:
  ByteOutput& output_;
  bool first_ = true;
};

// A path as a URI reference: relative paths stay relative, absolute ones
// become file: URIs; every byte but the unreserved ones and "/" is
// percent-encoded.   "src/a b.c" -> "src/a%20b.c"   "/tmp/中.c" -> "file:///tmp/%E4%B8%AD.c"
std::string UriOf(std::string_view path);
