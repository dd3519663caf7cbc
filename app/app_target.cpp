#include "app/app_target.h"

// The inner rectangle is not centred on the origin; the outer one is.
const double app_target_x[APP_TARGET_CORNERS] = {54, 54, -65, -65, 87, 87, -87, -87};
const double app_target_y[APP_TARGET_CORNERS] = {-16.5, 46.5, 46.5, -16.5, -68.5, 68.5, 68.5, -68.5};
