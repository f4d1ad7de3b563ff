/*
 * Hands the arguments after the program name to runQvrCli and returns its exit code.
 */
#include "driftcalc/cli/QvrCli.h"

#include <iostream>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return qvr::cli::runQvrCli(args, std::cout, std::cerr);
}
