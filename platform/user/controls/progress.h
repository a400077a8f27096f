// Progress bars (common control "msctls_progress32"): styles.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD PBS_MARQUEE = 0x0008;
constexpr DWORD PBS_SMOOTH = 0x0001;
constexpr DWORD PBS_VERTICAL = 0x0004;
