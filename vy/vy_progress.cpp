/*
 * Keeps a fixed set of counters in one process-wide record, next to the installed callback. begin
 * takes a slot and reports the title. total starts a phase, each step reports thousandths done,
 * and end closes the slot once its nesting is down to one.
 */
#include "vy/vy_progress.h"

namespace {

struct Counter {
    int total;
    int current;
    int nesting;
    const char *message;
};

struct Progress {
    Counter slots[VY_PROGRESS_SLOTS];
    bool first_use = true;
    VyProgressFn callback = nullptr;
    int user = 0;
};

Progress progress;

Counter *counter(int id) {
    return id >= 0 && id < VY_PROGRESS_SLOTS ? &progress.slots[id] : nullptr;
}

} // namespace

VyProgressFn vy_progress_callback_set(int user, VyProgressFn callback) {
    VyProgressFn previous = progress.callback;
    progress.callback = callback;
    if (user != 0) progress.user = user;
    return previous;
}

int vy_progress_begin(const char *title) {
    if (progress.first_use) {
        for (Counter &slot : progress.slots) slot = Counter{};
        progress.first_use = false;
    }
    if (!progress.callback) return -1;
    for (int id = 0; id < VY_PROGRESS_SLOTS; ++id) {
        Counter &slot = progress.slots[id];
        // A slot that is already stepping is skipped. A free slot is taken, and so is a slot in
        // use whose counter stands at 0; the second case is a nested begin and reports no second
        // title.
        if (slot.nesting != 0 && slot.current != 0) continue;
        if (slot.nesting++ == 0) progress.callback(id, progress.user, title, -1);
        return id;
    }
    return -1;
}

void vy_progress_total(int id, int total, const char *message) {
    Counter *slot = counter(id);
    if (!slot || !progress.callback || slot->nesting == 0) return;
    slot->message = message;
    slot->total = total;
    slot->current = 0;
}

int vy_progress_step(int id) {
    Counter *slot = counter(id);
    if (!slot || !progress.callback || slot->nesting == 0 || slot->total == 0) return 1;
    const char *message = slot->current == 0 ? slot->message : nullptr;
    ++slot->current;
    // For example, with total 3 the second step reports 666.
    int per_mille = int(double(slot->current) * 1000.0 / double(slot->total));
    // Wrapping to 0 lets the next phase pass its message again on its first step. It also makes
    // the slot available to a nested begin.
    if (slot->current == slot->total) slot->current = 0;
    return progress.callback(id, progress.user, message, per_mille);
}

void vy_progress_end(int id) {
    Counter *slot = counter(id);
    if (!slot || !progress.callback) return;
    if (slot->nesting == 1) {
        progress.callback(id, progress.user, nullptr, 1001);
        *slot = Counter{};
    } else {
        --slot->nesting;
    }
}
