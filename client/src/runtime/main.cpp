/*
 * Runs client_main and ends the process with its exit code.
 */
#include <cstdlib>

#include "client.h"

int main(int argc, char** argv) { std::exit(client_main(argc, argv)); }
