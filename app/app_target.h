// The printed target: two nested rectangles on the plane Z = 0, in the target's units. The
// corners are indexed as the tracker finds them: 0 to 3 the inner rectangle, 4 to 7 the outer
// one, each in the order (+x, -y), (+x, +y), (-x, +y), (-x, -y).
#pragma once

constexpr int APP_TARGET_CORNERS = 8;

extern const double app_target_x[APP_TARGET_CORNERS];
extern const double app_target_y[APP_TARGET_CORNERS];
