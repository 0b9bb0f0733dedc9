#pragma once

#include <string_view>

#include "sinks.h"

// What sets one console tool apart from the other.
struct ConsoleProfile {
  std::string_view program;  // the command's name, as in "paslex-cli"
  std::string_view purpose;  // one line for --help
  // The scan: takes the analysed text, reports lines and marks.
  void (*scan)(std::string_view text, LineSink& results, MarkSink& editor);
};

// Runs a console tool: reads the source named on the command line (or
// standard input), builds the analysed text as the window's compile command
// does, scans it and writes the report. Returns the exit status: 0 when the
// source was analysed, 1 when it holds nothing but line breaks, 2 on a usage,
// input or output error, each told in one line on standard error.
int RunConsole(const ConsoleProfile& profile, int argc, char** argv);
