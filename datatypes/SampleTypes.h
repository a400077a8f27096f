// The stored types of the fixed-size samples whose C++ type is not the obvious
// one, and the check that keeps the sample templates off the obvious ones.
//
// wchar_t is 4 bytes on this platform while a WCHAR sample is 2 bytes in the
// file; a stored bool byte may hold any value, and loading a byte other than
// 0 or 1 as bool is undefined. So WCHAR samples are char16_t and bool samples
// plain bytes read through plotting::BoolConversion.
#pragma once

#include <cstdint>
#include <type_traits>

using BoolSample = std::uint8_t;  // BOOL, ALARM: one byte, any value but 0 is true
using CharSample = std::int8_t;   // CHAR: one byte, compared as signed whatever char is here
using WideCharSample = char16_t;  // WCHAR: one UTF-16 code unit

// Instantiating this with wchar_t, char or bool fails with a message that says why;
// the sample templates check their type through it.
template <class T>
struct StoredSampleTypeCheck {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, wchar_t>,
                  "wchar_t is 4 bytes here but a WCHAR sample is 2 bytes: use WideCharSample");
    static_assert(!std::is_same_v<std::remove_cv_t<T>, char>,
                  "whether char is signed differs between platforms but a CHAR sample compares as a signed "
                  "byte: use CharSample");
    static_assert(!std::is_same_v<std::remove_cv_t<T>, bool>,
                  "a stored bool byte may hold any value, which bool must not: use BoolSample with "
                  "plotting::BoolConversion");
    static constexpr bool kPassed = true;
};
