// ceqcheck: the check for assignments in C if-conditions.
#include "ceqcheck_profile.h"
#include "run_analyzer.h"

int main(int argc, char** argv) { return RunAnalyzer(kCeqcheckProfile, argc, argv); }
