// A stand-in for the platform driver in native tests of the toolkit core.
//
// It maps elements by giving them a fake native handle, records what the core hands to the
// driver, and measures with the platform's default metrics: a 6x13 character cell for the
// default font, every character one cell wide, frame 4, dialog frame 3, border 1, caption 19,
// menu 19, vertical scroll bar 17, edge 2, on a 1024x768 screen.
#pragma once

#include "zan/zan_registry.h"

#include <string>
#include <vector>

struct ZanElement;

struct ZanDoubleSetattr {
    ZanElement *element;
    std::string name;
    const char *value; // the pointer the core passed
};

struct ZanDouble {
    std::vector<ZanDoubleSetattr> setattrs;
    std::vector<ZanElement *> mapped, unmapped;
    std::vector<std::string> global_hooks;
    ZanCallback idle = nullptr;
    bool record_setattrs = true; // off where the recording would be measured too
    int keep = 1;
    int char_width = 6, char_height = 13;
};

// The record of the current test; zan_double_reset starts a new one.
ZanDouble &zan_double();
void zan_double_reset();

// Opens the core's tables as the toolkit does at its start (0, or 1 when it cannot), and closes
// them again.
int zan_double_core_open();
void zan_double_core_close();
