// paslex: the Pascal lexical analyser.
#include "paslex_profile.h"
#include "run_analyzer.h"

int main(int argc, char** argv) { return RunAnalyzer(kPaslexProfile, argc, argv); }
