#include "vy/process/vy_random.h"

#include <cstdint>

// A linear congruential generator whose bits 16..30 give the 15-bit result.
static uint32_t state = 1;

void vy_random_seed(unsigned seed) {
    state = seed;
}

int vy_random() {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) & VY_RANDOM_MAX);
}
