// KRAV, the game, in a window.
#include "programs/desktop.h"

int main(int argc, char** argv) { return krav::runOnDesktop(krav::kGameProgram, argc, argv); }
