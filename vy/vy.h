// The imaging toolkit's public interface in one include.
#pragma once

#include "vy/formats/vy_formats.h"
#include "vy/vy_attr.h"
#include "vy/vy_color.h"
#include "vy/vy_file.h"
#include "vy/vy_format.h"
#include "vy/vy_line.h"
#include "vy/vy_mode.h"
#include "vy/vy_progress.h"
#include "vy/vy_raster.h"
#include "vy/vy_raster_file.h"
#include "vy/vy_stream.h"
