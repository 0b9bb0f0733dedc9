// ceqcheck-cli: the C if-condition check for batch use.
#include "ceqcheck_profile.h"
#include "console.h"

int main(int argc, char** argv) { return RunConsole(kCeqcheckProfile, argc, argv); }
