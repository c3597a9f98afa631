/*
 * Hands the command line to Main and returns its exit status.
 */
#include "cli/commands.h"

int main(int argc, char** argv) {
    return hs::cli::Main(argc, argv);
}
