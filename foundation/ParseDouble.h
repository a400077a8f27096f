// The number reader for doubles that the program wrote with "%.17g" under some
// user's locale, and that people type.
#pragma once

#include <string>

// Reads "1,5" and "1.5" alike in any locale (both separators become the current
// C locale's decimal point), ignores case, gives a quiet NaN for any text holding
// "nan" and an infinity for any holding "inf" (negative when it holds "-"), and
// else the C runtime's conversion of the longest valid prefix (0.0 when none).
double ParseDouble(std::string text);
