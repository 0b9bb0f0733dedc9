#pragma once

#include "analyzer_profile.h"

// Runs a console tool: reads the source named on the command line (or
// standard input), builds the analysed text as the window's compile command
// does, scans it and writes the report. Returns the exit status: 0 when the
// source was analysed, 1 when it holds nothing but line breaks, 2 on a usage,
// input or output error, each told in one line on standard error.
int RunConsole(const AnalyzerProfile& profile, int argc, char** argv);
