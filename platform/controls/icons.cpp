/*
 * Provides a LoadIconW that returns null for every request.
 */
#include "platform/controls/icons.h"
HICON LoadIconW(HINSTANCE, LPCWSTR) { return nullptr; }
