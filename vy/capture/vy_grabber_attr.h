// Camera and video attribute names, their lookup and the conversions between percentages
// and device property values.
#pragma once

constexpr int VY_ATTR_COUNT = 20;
constexpr int VY_ATTR_SLOTS = 101;

// The attribute id of a name (compared exactly, found through its hash slot), or -1.
int vy_grabber_attr_id(const char *name);
// h = (h x 31 + byte) mod 65536 over the text's bytes, then mod n.
int vy_grabber_name_hash(const char *text, int n);
// percent of min..max as a device value, rounded up to the step counted from min; a step
// below 1 is taken as 1.
int vy_percent_to_range(int min, int max, int step, float percent);
// value as a percentage of min..max; 0 for an empty range.
float vy_range_to_percent(int min, int max, int value);
