/*
 * Maps each data type to the full scale of generated images.
 */
#include "vy/process/vy_process.h"

float vy_level_max(VyDataType type) {
    switch (type) {
    case VY_BYTE: return 255.0f;
    case VY_USHORT:
    case VY_INT: return 65535.0f;
    default: return 1.0f;
    }
}
