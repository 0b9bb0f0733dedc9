#pragma once

#include "analyzer_profile.h"

// Starts a program: the application with its title and icon, the main window
// Form1 at its designed place with one empty editor line, then events until
// the exit command or the window's closing. Returns the exit status, 0.
int RunAnalyzer(const AnalyzerProfile& profile, int argc, char** argv);
