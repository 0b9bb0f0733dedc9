/*
 * Joins token and label in a reused per-thread buffer before addLine.
 */
#include "sinks.h"

#include <string>

void LineSink::addLabelledLine(std::string_view token, std::string_view label, SourceSpan from) {
  thread_local std::string line;
  line.assign(token).append(label);
  addLine(line, from);
}
