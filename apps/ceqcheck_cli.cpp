// ceqcheck-cli: the C if-condition check for batch use.
#include "console.h"
#include "scan_if.h"

int main(int argc, char** argv) {
  static constexpr ConsoleProfile kProfile{
      "ceqcheck-cli",
      "Lists the C 'if' lines that hold '=' but neither '==' nor '!=' (the report of ceqcheck).",
      ScanIfConditions,
  };
  return RunConsole(kProfile, argc, argv);
}
