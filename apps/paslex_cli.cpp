// paslex-cli: the Pascal lexical analyser for batch use.
#include "console.h"
#include "scan_pascal.h"

int main(int argc, char** argv) {
  static constexpr ConsoleProfile kProfile{
      "paslex-cli",
      "Lists every token of a Pascal source with its category (the report of paslex).",
      ScanPascal,
  };
  return RunConsole(kProfile, argc, argv);
}
