// The program entry of a toolkit application. The Winelib run-time library passes the parsed
// command line to main, which hands it to the application unchanged.
#include "zan/win/zan_entry.h"

int main(int argc, char **argv) {
    return app_main(argc, argv);
}
