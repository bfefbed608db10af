/*
 * Hands the arguments to RunProgram and returns its result as exit status.
 */
#include "driver/run.h"

int main(int argc, char** argv) { return vrinst::RunProgram(argc, argv); }
