/*
 * Hands control to host_main, whose result becomes the process's exit code.
 */
#include "host.hpp"

int main(int argc, char** argv) { return vantrel::app::host_main(argc, argv); }
