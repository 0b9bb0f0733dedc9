// paslex-cli: the Pascal lexical analyser for batch use.
#include <csignal>

#include "console.h"
#include "scan_pascal.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  static constexpr ConsoleProfile kProfile{
      "paslex-cli",
      "Lists every token of a Pascal source with its category (the report of paslex).",
      ScanPascal,
  };
  return RunConsole(kProfile, argc, argv);
}
