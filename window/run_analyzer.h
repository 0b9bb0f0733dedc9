#pragma once

#include "analyzer_profile.h"

// Starts a program: once more with huge pages asked for, where they help,
// its large blocks of memory handed back as soon as they are freed (see
// program_start.h); then the application with its title, icon and Qt's own
// texts in Simplified Chinese (in English when that translation is not
// installed), the main window Form1 at its designed place with one empty
// editor line, then events until the exit command or the window's closing.
// A file named on the command line is imported once the window shows, as
// the import command would. Returns the exit status, 0.
int RunAnalyzer(const AnalyzerProfile& profile, int argc, char** argv);

// Makes the application speak Simplified Chinese, whatever the desktop's
// language: numbers and dates, and the texts of Qt's own dialogs and message
// boxes (打开, 保存, 取消, 确定), when Qt's translation is installed. True when
// it was.
bool SpeakChinese();
