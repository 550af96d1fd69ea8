/*
 * Program entry point; all work goes to shell_main.
 */
#include "startup/shell_main.h"

int main() { quadrivia::shell_main(); }
