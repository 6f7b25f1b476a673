/*
 * Program entry: hands the arguments to ProgramEntry and returns its exit code.
 */
#include "app/ProgramEntry.h"

int main(int argc, char** argv) { return quillo::ProgramEntry(argc, argv); }
