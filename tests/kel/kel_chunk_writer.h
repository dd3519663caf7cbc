// Test-only: writes a compiled main prototype back as a precompiled chunk, in the loading
// machine's byte order or the other one, so that source -> chunk -> loader -> run can be checked.
#pragma once

#include <string>

struct KelFunctionDef;

enum class KelByteOrder { own, reversed };

std::string kel_chunk_write(const KelFunctionDef *main, KelByteOrder order);
