// KRAV-SET, the setup program, in a window.
#include "programs/desktop.h"

int main(int argc, char** argv) { return krav::runOnDesktop(krav::kSetupProgram, argc, argv); }
