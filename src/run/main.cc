/*
 * Hands the process arguments to RunTessaron on the real machine and returns its exit code.
 */
#include "run/driver.h"

int main(int argc, char** argv) { return tessaron::RunTessaron(argc, argv); }
