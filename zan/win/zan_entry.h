// The program entry and the application's main function it calls.
#pragma once

// The application's main function: called once with the program's argument count and vector
// (the program's path first); its result is the process's exit code.
int app_main(int argc, char **argv);
