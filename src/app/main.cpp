/*
 * Hands the process arguments to runGlimmet and exits with its status.
 */
#include "app/RunGlimmet.h"

int main(int argc, char** argv) { return glimmet::runGlimmet(argc, argv); }
