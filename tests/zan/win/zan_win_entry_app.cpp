// A toolkit program whose main function answers 7 when it gets the program's path first.
#include "zan/win/zan_entry.h"

#include <string.h>

int app_main(int argc, char **argv) {
    return argc >= 2 && strstr(argv[0], "zan_win_entry_app") && strcmp(argv[1], "two words") == 0
               ? 7
               : 1;
}
