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
  Json,         // lines, their places, the mark-up and the findings, JSON Lines
  Html,         // a page of the marked-up source and its report
  Diagnostics,  // FILE:LINE:COL: findings, as compilers give warnings
  Sarif,        // the findings of every source as one SARIF 2.1.0 log
};

// How the columns of diagnostics are counted.
enum class ColumnUnit {
  Byte,     // bytes of the line as the file holds it, as compilers count by default
  Display,  // places on a screen: a tab to the next multiple of 8, a wide character two
};

enum class Color { Auto, Always, Never };

struct Options {
  std::vector<std::string> sources;   // files, folders, "-" for standard input
  std::optional<std::string> output;  // -o: a file, or a folder for several reports; unset: standard output
  OutputForm form = OutputForm::Report;
  // True when --utf8 or --gbk said how to write the report; else it is UTF-8
  // on a terminal that takes UTF-8, GB18030 anywhere else.
  bool formSaid = false;
  ColumnUnit columns = ColumnUnit::Byte;
  Color color = Color::Auto;
  bool precise = false;  // the profile's precise check instead of its scan
  unsigned jobs = 0;     // sources analysed at once; 0: one per processor
};

// Reads the command line as getopt does: options before and after the
// sources, "-ofile", "-o file", "--output=file" and "--output file", "--" to
// end the options; "-o -" is standard output. Returns the options, or the
// exit status when there is nothing more to do: 0 after --help or
// --version, 2 after a usage error (said on standard error).
std::variant<Options, int> ParseOptions(const AnalyzerProfile& profile, int argc, char** argv);
