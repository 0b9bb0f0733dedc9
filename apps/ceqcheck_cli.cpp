// ceqcheck-cli: the C if-condition check for batch use.
#include <csignal>

#include "console.h"
#include "scan_if.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write error, not a crash
  static constexpr ConsoleProfile kProfile{
      "ceqcheck-cli",
      "Lists the C 'if' lines that hold '=' but neither '==' nor '!=' (the report of ceqcheck).",
      ScanIfConditions,
  };
  return RunConsole(kProfile, argc, argv);
}
