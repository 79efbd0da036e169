/*
 * Passes the command line to converter_main and exits with its result.
 */
#include "converter/run/run.h"

int main(int argc, char** argv) { return quorvel::converter_main(argc, argv); }
