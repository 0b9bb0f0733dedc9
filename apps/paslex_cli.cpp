// paslex-cli: the Pascal lexical analyser for batch use.
#include "console.h"
#include "paslex_profile.h"

int main(int argc, char** argv) { return RunConsole(kPaslexProfile, argc, argv); }
