#include "datatypes/SampleConversions.h"

#include <array>
#include <limits>

namespace plotting {

namespace {

// The value of each byte as two decimal digits; NaN where a nibble is above 9.
constexpr std::array<double, 256> kDigitPairs = [] {
    std::array<double, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = (b >> 4) <= 9 && (b & 15) <= 9 ? 10.0 * (b >> 4) + (b & 15)
                                                  : std::numeric_limits<double>::quiet_NaN();
    return table;
}();

// Sum of the digit pairs of the low bytes, lowest first.
double LowBytes(std::uint32_t raw, int count) {
    double sum = 0.0;
    double weight = 1.0;
    for (int k = 0; k < count; ++k, weight *= 100.0)
        sum += kDigitPairs[(raw >> (8 * k)) & 0xFF] * weight;
    return sum;
}

// The top byte of a signed form: one digit in its low nibble, the sign in bit 7.
double SignedBcd(std::uint32_t raw, int width) {
    const unsigned top = (raw >> (8 * (width - 1))) & 0xFF;
    double weight = 1.0;
    for (int k = 1; k < width; ++k)
        weight *= 100.0;
    const double sum = LowBytes(raw, width - 1) + kDigitPairs[top & 15] * weight;
    return (top & 0x80) ? -sum : sum;
}

}  // namespace

double BcdConversion::ToDouble(std::uint16_t raw) { return LowBytes(raw, 2); }

double BcdConversion::ToDouble(std::uint32_t raw) { return LowBytes(raw, 4); }

double BcdConversion::ToDouble(std::int16_t raw) { return SignedBcd(static_cast<std::uint16_t>(raw), 2); }

double BcdConversion::ToDouble(std::int32_t raw) { return SignedBcd(static_cast<std::uint32_t>(raw), 4); }

}  // namespace plotting
