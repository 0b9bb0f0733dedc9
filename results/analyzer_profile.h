#pragma once

#include <string_view>

#include "scan.h"

// Everything that sets one program apart from the other, in its window and in
// its console tool: one constant record per program, handed to both by the
// program's entries. Neither ever asks which program it is.
struct AnalyzerProfile {
  std::string_view id;  // the program's name: desktop entry, icon
  // The analysis run by the compile command and by the console tool.
  const Scan* scan;
  // A second, more precise analysis the user may choose instead (the
  // window's "精确检查", the console's --precise); null when there is none.
  const Scan* preciseScan;
  // True when the scan marks up the source; false when it marks nothing, and
  // its report lines are findings to point at instead.
  bool marksSource;

  // The window.
  std::string_view applicationTitle;  // task-bar text; caption of error boxes
  std::string_view windowCaption;
  int left, top;                  // window position on the screen, in pixels
  int clientWidth, clientHeight;  // client area, in pixels
  std::string_view sourcePaneTitle;
  // Filters are lists of "description|pattern" pairs joined by "|"; a pattern
  // may hold several wildcards joined by ";". Empty: no filter.
  std::string_view openFilter;      // the open dialog's filter as designed
  std::string_view openDefaultExt;  // the open dialog's default extension
  std::string_view importFilter;    // set before each showing of the open dialog
  std::string_view exportFilter;    // set on the save dialog after each confirmed export
  // Appended to an exported report's name that does not already end with it,
  // compared with case ("report" -> "report.txt"; "REPORT.TXT" ->
  // "REPORT.TXT.txt"). Empty: the name is used as chosen.
  std::string_view exportExtension;

  // The console tool.
  std::string_view consoleName;  // the command, as in "paslex-cli"
  std::string_view purpose;      // one line for --help
  // What a folder is searched for, compared without case: ".pas .pp".
  std::string_view sourceExtensions;

  // The scan to run: the precise one when it is asked for and there is one.
  const Scan& scanFor(bool precise) const { return precise && preciseScan != nullptr ? *preciseScan : *scan; }
};
