// The process-wide pseudo-random generator of the noise functions: integers 0..32767 on
// every platform, from a seed.
#pragma once

constexpr int VY_RANDOM_MAX = 32767;

void vy_random_seed(unsigned seed);
int vy_random(); // 0..VY_RANDOM_MAX
