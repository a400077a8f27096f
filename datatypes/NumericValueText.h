// The texts of numeric sample values: integers in a number system with
// grouping and prefix, floating-point values to an accuracy, and the texts of
// the non-numbers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mfc/afx.h"

namespace numeric_text {

// The sample's bits (sign-extended for signed types), its width in bytes and
// signedness, as the "Number System" selection shows it (0 Binary, 1 Decimal,
// 2 Hexadecimal, 3 Octal; others Decimal). Binary and hexadecimal show every
// bit of the width; a negative sample shows its two's complement there and in
// octal.
std::string IntegerText(std::uint64_t bits, int width, bool isSigned, int numberSystem);

// Inserts separator every group digits from the right, never directly after
// a leading minus; group 0 or less leaves text as it is.
std::wstring GroupDigits(const std::wstring& text, int group, const std::wstring& separator);

// "0b", "", "0x" or "0o" for the number system.
const wchar_t* PrefixOf(int numberSystem);

// IntegerText, grouped, then with the number system's prefix when prefix is set.
CString FormatInteger(std::uint64_t bits, int width, bool isSigned, int numberSystem, int group,
                      const CString& separator, bool prefix);

// printf's %g of an enumeration's scaled value.
CString ScaledValueText(double value);

// "nan", "inf" or "-inf" for non-finite values, else printf's %.<accuracy>g.
CString FloatText(double value, int accuracy);

}  // namespace numeric_text
