// The system's OpenGL and GLU headers: on Windows they need the Windows types first.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>
