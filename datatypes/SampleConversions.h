// The conversions from a stored sample to the value the data types compare and
// draw: plain numbers as they are, packed BCD decoded, and bool bytes as 0 or 1.
// Each offers Load(samples, index): the value of sample index of a block, and
// refuses wchar_t and bool as the stored type (see SampleTypes.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "datatypes/SampleTypes.h"

namespace plotting {

// Sample index of a block as stored: a block's samples need not lie at an
// address aligned for their type, so they are copied out, not dereferenced.
template <class T>
T LoadStoredSample(const T* samples, int index) {
    T value;
    std::memcpy(&value, samples + index, sizeof(T));
    return value;
}

// Plain values: the stored number itself. A plain value is never NaN unless
// the stored float or double is.
struct NoopConversion {
    template <class T>
    static T Load(const T* samples, int index) {
        static_assert(StoredSampleTypeCheck<T>::kPassed);
        return LoadStoredSample(samples, index);
    }
};

// Packed BCD: two decimal digits per byte (high nibble the tens), the lowest
// byte holding the lowest digits. In the signed forms the highest byte holds
// one digit (its low nibble) and the sign (its top bit; bits 4 to 6 are
// ignored), so -0 exists. A nibble above 9 makes the value NaN.
struct BcdConversion {
    static double ToDouble(std::uint16_t raw);  // 0 .. 9,999
    static double ToDouble(std::uint32_t raw);  // 0 .. 99,999,999
    static double ToDouble(std::int16_t raw);   // -999 .. 999
    static double ToDouble(std::int32_t raw);   // -9,999,999 .. 9,999,999

    template <class T>
    static double Load(const T* samples, int index) {
        static_assert(StoredSampleTypeCheck<T>::kPassed);
        return ToDouble(LoadStoredSample(samples, index));
    }
};

// One byte per sample (BoolSample): 1 when it is not zero, else 0.
struct BoolConversion {
    template <class T>
    static int Load(const T* samples, int index) {
        static_assert(StoredSampleTypeCheck<T>::kPassed);
        static_assert(sizeof(T) == 1, "bool samples are one byte");
        return samples[index] != 0 ? 1 : 0;
    }
};

}  // namespace plotting
