#pragma once

#include <string_view>

#include "sinks.h"

// Everything that sets one program's window apart from the other's: one
// constant record per program, handed to the window by the program's entry.
// The window never asks which program it is.
struct AnalyzerProfile {
  std::string_view id;                // the program's name: desktop entry, icon, settings
  std::string_view applicationTitle;  // task-bar text; caption of error boxes
  std::string_view windowCaption;
  int left, top;                      // window position on the screen, in pixels
  int clientWidth, clientHeight;      // client area, in pixels
  std::string_view sourcePaneTitle;
  // Filters are lists of "description|pattern" pairs joined by "|"; a pattern
  // may hold several wildcards joined by ";". Empty: no filter.
  std::string_view openFilter;        // the open dialog's filter as designed
  std::string_view openDefaultExt;    // the open dialog's default extension
  std::string_view importFilter;      // set before each showing of the open dialog
  std::string_view exportFilter;      // set on the save dialog after each confirmed export
  // The analysis run by the compile command: takes the analysed text,
  // reports lines and marks.
  void (*scan)(std::string_view text, LineSink& results, MarkSink& editor);
};
