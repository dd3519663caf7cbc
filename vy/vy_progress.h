// Process-wide progress counters of long operations (file reads and writes, processing),
// reported in thousandths to one installed callback that may abort the operation.
#pragma once

// progress: -1 begin (text = title), 0..1000 per mille done (text = the counter's message on
// the first step of a phase, else null), 1001 end (text null). Returning 0 asks for an abort.
using VyProgressFn = int (*)(int id, int user, const char *text, int progress);

constexpr int VY_PROGRESS_SLOTS = 10;

// Installs the callback (null uninstalls); the user value is replaced only when not 0.
VyProgressFn vy_progress_callback_set(int user, VyProgressFn callback);
int vy_progress_begin(const char *title); // counter id, or -1
void vy_progress_total(int id, int total, const char *message);
int vy_progress_step(int id); // 0 when the callback asks to abort
void vy_progress_end(int id);
