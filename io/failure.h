#pragma once

#include <cstdint>

// What can go wrong with a file, as a user meets it. Each front end words it
// once: the console tools in one line on standard error, the window in its
// error box. The cause that goes with it is in plain words ("No such file or
// directory").
enum class Failure : std::uint8_t {
  None,
  CannotOpen,    // a source: missing, not allowed, not a regular file, too large
  CannotRead,    // a source: opened, but reading it failed
  NotText,       // a source: NUL bytes outside UTF-16, or rich text that cannot be read
  CannotCreate,  // a report: it cannot be created or replaced
  CannotWrite,   // a report: writing stopped short (disk full, a file size limit)
};
