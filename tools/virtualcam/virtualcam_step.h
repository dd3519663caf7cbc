// The virtual camera's step mode (STELVO_VIRTUALCAM_STEP=1), for tests that must see every
// frame whatever the machine's load: the camera delivers a frame only when asked, and the n-th
// frame it delivers is its source's frame n. The request goes to the DLL loaded in the process.
#pragma once

#include <windows.h>

// Lets the streaming camera deliver its next frame and waits until the graph downstream has
// taken it: 1, or 0 when none was taken within timeout_ms (no camera streams in step mode).
// A request a stopping camera could not serve waits for its next run.
extern "C" int WINAPI vc_step_next(DWORD timeout_ms);
using VcStepNext = int(WINAPI *)(DWORD timeout_ms);
constexpr char VC_STEP_NEXT[] = "vc_step_next";
