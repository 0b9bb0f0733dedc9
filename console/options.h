#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analyzer_profile.h"

// What the console tool writes for each source.
enum class OutputForm {
  Report,       // the report, GB18030 with CR LF, as the window exports it
  Utf8Report,   // the report in UTF-8 with LF, for a terminal
  Json,         // lines, their places and the mark-up, JSON Lines
  Html,         // a page of the marked-up source and its report
  Diagnostics,  // FILE:LINE:COL: findings, as compilers give warnings
};

struct Options {
  std::vector<std::string> sources;   // files, folders, "-" for standard input
  std::optional<std::string> output;  // -o: a file, or a folder for several reports
  OutputForm form = OutputForm::Report;
  unsigned jobs = 0;  // sources analysed at once; 0: one per processor
};

// Reads the command line as getopt does: options before and after the
// sources, "-ofile", "-o file", "--output=file" and "--output file", "--" to
// end the options. Returns the options, or the exit status when there is
// nothing more to do: 0 after --help or --version, 2 after a usage error
// (said on standard error).
std::variant<Options, int> ParseOptions(const AnalyzerProfile& profile, int argc, char** argv);
