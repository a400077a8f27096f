/*
 * Runs the comparison functions that NumericCompareFuncs selects for an operator and an operand
 * kind, and checks their results for each sample type and conversion. A test names a family, the
 * raw bits of a sample and an operand; the family picks the template arguments, the bits are
 * copied into a small block, and the operand's variant alternative decides which function is
 * requested and how its untyped pointer is cast back. One test crosses all families, operators and
 * operand kinds around equality, a second goes through a table of edge cases, and the last checks
 * the selection itself, including arguments out of range.
 */
#include "datatypes/NumericCompareFuncs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <variant>

namespace numeric_compare_funcs_test {

namespace {

using plotting::BcdConversion;
using plotting::BoolConversion;
using plotting::NoopConversion;
using Op = CompareOperator;
using Operand = std::variant<std::int32_t, absl::int128, double>;

// The families by the data type that uses each.
enum class Family {
    Bool, SignedByte, Char, Byte, Int, IntBcd, Word, WordBcd, WideChar, Dint, DintBcd, Dword, DwordBcd, Real,
    Double, Qint, Qword
};
// Kept by hand beside the enum: a family added there is not covered by the crossing test until it
// is listed here as well. Failure messages of that test print the enum value, so family 5 is
// IntBcd.
constexpr Family kAllFamilies[] = {Family::Bool,    Family::SignedByte, Family::Char,     Family::Byte,
                                   Family::Int,     Family::IntBcd,     Family::Word,     Family::WordBcd,
                                   Family::WideChar, Family::Dint,      Family::DintBcd,  Family::Dword,
                                   Family::DwordBcd, Family::Real,      Family::Double,   Family::Qint,
                                   Family::Qword};

// Indexed by the numeric value of CompareOperator, so the order must follow that enum: 2 is
// Greater and prints as ">".
constexpr const char* kOperatorNames[] = {"==", "!=", ">", ">=", "<", "<="};

// Calls the function that the family hands out for the operator and the
// operand's kind on sample 1 of a block whose other samples are filler.
template <class T, class Conv>
bool Compare(std::uint64_t sampleBits, Op op, const Operand& operand) {
    // The sample sits in the middle, so a function that ignores its index or steps by the wrong
    // size reads filler. For a 16-bit sample the filler is 0x5555, or 21845.
    T block[3];
    std::memset(block, 0x55, sizeof block);
    // Copies just the first sizeof(T) bytes, which on a little-endian machine are the low ones. A
    // two-byte sample given as 0x12345 therefore becomes 0x2345. Copying bytes also keeps NaN
    // patterns and invalid BCD digits as they were given.
    std::memcpy(&block[1], &sampleBits, sizeof(T));
    // The position in the Operand variant doubles as the operand kind: 0 for int32, 1 for int128,
    // 2 for double. Reordering the variant would request the wrong functions.
    const int kind = static_cast<int>(operand.index());
    UntypedCompareFunction function = NumericCompareFuncs<T, Conv>::SelectFunction(static_cast<unsigned>(op), kind);
    // The recorded failure makes the test fail even where the expected result is false; the return
    // value merely lets the remaining cases run.
    if (!function) {
        ADD_FAILURE() << "no function for operator " << static_cast<unsigned>(op) << ", kind " << kind;
        return false;
    }
    // The cast must restore the exact type the function was defined with, since a call through
    // another function type is undefined behaviour. That is why the kind that selected the
    // function also selects the cast.
    switch (kind) {
    case 0: return reinterpret_cast<Int32CompareFunction<T>>(function)(block, 1, std::get<0>(operand));
    case 1: return reinterpret_cast<Int128CompareFunction<T>>(function)(block, 1, std::get<1>(operand));
    default: return reinterpret_cast<DoubleCompareFunction<T>>(function)(block, 1, std::get<2>(operand));
    }
}

// Turns the run-time family into template arguments. A BCD family shares its sample type with the
// plain one and differs only in the conversion: the bits 0x1234 are 4660 as Word and 1234 as
// WordBcd.
bool Compare(Family family, std::uint64_t sampleBits, Op op, const Operand& operand) {
    switch (family) {
    case Family::Bool: return Compare<BoolSample, BoolConversion>(sampleBits, op, operand);
    case Family::SignedByte: return Compare<std::int8_t, NoopConversion>(sampleBits, op, operand);
    case Family::Char: return Compare<CharSample, NoopConversion>(sampleBits, op, operand);
    case Family::WideChar: return Compare<WideCharSample, NoopConversion>(sampleBits, op, operand);
    case Family::Byte: return Compare<std::uint8_t, NoopConversion>(sampleBits, op, operand);
    case Family::Int: return Compare<std::int16_t, NoopConversion>(sampleBits, op, operand);
    case Family::IntBcd: return Compare<std::int16_t, BcdConversion>(sampleBits, op, operand);
    case Family::Word: return Compare<std::uint16_t, NoopConversion>(sampleBits, op, operand);
    case Family::WordBcd: return Compare<std::uint16_t, BcdConversion>(sampleBits, op, operand);
    case Family::Dint: return Compare<std::int32_t, NoopConversion>(sampleBits, op, operand);
    case Family::DintBcd: return Compare<std::int32_t, BcdConversion>(sampleBits, op, operand);
    case Family::Dword: return Compare<std::uint32_t, NoopConversion>(sampleBits, op, operand);
    case Family::DwordBcd: return Compare<std::uint32_t, BcdConversion>(sampleBits, op, operand);
    case Family::Real: return Compare<float, NoopConversion>(sampleBits, op, operand);
    case Family::Double: return Compare<double, NoopConversion>(sampleBits, op, operand);
    case Family::Qint: return Compare<std::int64_t, NoopConversion>(sampleBits, op, operand);
    case Family::Qword: return Compare<std::uint64_t, NoopConversion>(sampleBits, op, operand);
    }
    // Reached only with a value outside the enum, as each enumerator returns from its own case.
    return false;
}

std::string Describe(const Operand& operand) {
    switch (operand.index()) {
    case 0: return "int32 " + std::to_string(std::get<0>(operand));
    // std::to_string has no overload for absl::int128, so the two halves are printed apart. The
    // high half is signed and the low half unsigned: -1 shows as high -1, low
    // 18446744073709551615.
    case 1: return "int128 (high " + std::to_string(absl::Int128High64(std::get<1>(operand))) + ", low " +
                   std::to_string(absl::Int128Low64(std::get<1>(operand))) + ")";
    default: return "double " + std::to_string(std::get<2>(operand));
    }
}

// The 32-bit pattern is widened with zeros, so its bytes stay where Compare copies a float from:
// 42.0f gives 0x42280000. The argument's type must fit the family, because the double 42.0 gives
// 0x4045000000000000, whose low four bytes would read as the float 0.
constexpr std::uint64_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
constexpr std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Reads as -1 in a QINT sample and as 2^64 - 1 in a QWORD sample, so the same bits test both
// signed and unsigned widening.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
// Built from a high half of 1 and a low half of 0, one more than the largest QWORD value.
const absl::int128 kTwoTo64 = absl::MakeInt128(1, 0);
constexpr float kFloatInf = std::numeric_limits<float>::infinity();
constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr double kDoubleMax = std::numeric_limits<double>::max();
// Half a float step above FLT_MAX: the tie rounds to the even neighbour, infinity.
constexpr double kFirstToFloatInf = double{kFloatMax} + 0x1p103;


// Every family, operator and operand kind on one sample against operands just
// below, equal to and just above it: the operators must test what they say.
TEST(NumericCompareFuncsTest, EveryFamilyOperatorAndOperandKindOrdersSampleAgainstOperand) {
    for (Family family : kAllFamilies) {
        // 1 for bool; 42 for the others, stored as 0x42 in the BCD forms.
        const bool isBool = family == Family::Bool;
        // These families need the sample written as decimal digits; a BCD family missing from this
        // list would get the bits of 42, 0x2A, whose low digit is invalid.
        const bool isBcd = family == Family::IntBcd || family == Family::WordBcd || family == Family::DintBcd ||
                           family == Family::DwordBcd;
        const int value = isBool ? 1 : 42;
        std::uint64_t bits = isBcd ? 0x42 : static_cast<std::uint64_t>(value);
        // The floating-point families need the IEEE pattern in place of the integer: the bits of
        // the integer 42 would be a tiny denormal number.
        if (family == Family::Real)
            bits = Bits(42.0f);
        if (family == Family::Double)
            bits = Bits(42.0);
        for (int delta = -1; delta <= 1; ++delta) {
            // For bool the operands are 0, 1 and 2. The 2 shows that a true sample counts as the
            // number 1, since it must be less than 2 and not equal to it.
            const int operand = value + delta;  // sample is above, equal to, below the operand
            // Listed in the order of the operator values. With delta -1 the sample 42 meets 41, so
            // !=, > and >= hold and the other three do not.
            const bool expected[] = {delta == 0, delta != 0, delta < 0, delta <= 0, delta > 0, delta >= 0};
            // The same number in each operand kind, in the variant's order. Values this small are
            // exact in float and double, so rounding cannot blur the three positions.
            const Operand operands[] = {std::int32_t{operand}, absl::int128(operand), double(operand)};
            // Relies on the operators having the values 0 to 5 without gaps.
            for (unsigned op = 0; op < 6; ++op)
                for (const Operand& o : operands)
                    EXPECT_EQ(Compare(family, bits, static_cast<Op>(op), o), expected[op])
                        << "family " << static_cast<int>(family) << ": " << value << " " << kOperatorNames[op] << " "
                        << Describe(o);
        }
    }
}

struct EdgeCase {
    const char* what;
    Family family;
    // Raw pattern, not a number to convert: bits beyond the sample's width are dropped, and
    // floating-point samples must go through Bits.
    std::uint64_t sampleBits;
    Op op;
    // The type of the initializer chooses the operand kind and with it the function under test.
    // Rows therefore spell out std::int32_t or absl::int128, and 0x2345 * 1.0 makes 9029 a double.
    Operand operand;
    bool expected;
};

// Many rows come in pairs that give one sample to two operand kinds or two families. QWORD
// 0x100000005 equals the int32 5 because its low half is 5, but as int128 it is 4294967301 and
// differs. The operand 16777217 equals a REAL of 2^24, since float has no odd integers above 2^24,
// while a DOUBLE keeps the two apart.
TEST(NumericCompareFuncsTest, WidthsSignsNanBcdAndWideOperandsFollowTheirRules) {
    // The large powers sit next to rounding limits. A high half of 2^36 makes 2^100, where
    // neighbouring doubles are 2^48 apart; adding 2^46 is under half a step, so the operand rounds
    // back to 2^100 and Less is false. In the signed BCD rows the top bit is the sign and three
    // digits remain: 0x8999 is -999. In 0x121A the last digit is A, which makes the whole sample
    // NaN instead of 1210.
    const EdgeCase cases[] = {
        // Against a 32-bit operand only the low 32 bits count, read as signed.
        {"DWORD 2^31 reads as -2^31", Family::Dword, 0x80000000, Op::Greater, std::int32_t{0}, false},
        {"DWORD 2^31 below 0", Family::Dword, 0x80000000, Op::Less, std::int32_t{0}, true},
        {"DWORD 2^31 keeps its value in 128 bits", Family::Dword, 0x80000000, Op::Greater, absl::int128(0), true},
        {"DWORD 2^31 keeps its value as double", Family::Dword, 0x80000000, Op::Greater, 0.0, true},
        {"QWORD low half", Family::Qword, 0x100000005, Op::Equal, std::int32_t{5}, true},
        {"QWORD whole in 128 bits", Family::Qword, 0x100000005, Op::Equal, absl::int128(5), false},
        {"QINT 2^31 reads negative", Family::Qint, 0x80000000, Op::Less, std::int32_t{0}, true},
        {"QINT 2^32 reads 0", Family::Qint, 0x100000000, Op::Equal, std::int32_t{0}, true},
        // 128-bit operands: high halves signed, low halves unsigned.
        {"QINT -1 == -1", Family::Qint, kAllOnes, Op::Equal, absl::int128(-1), true},
        {"QWORD max != -1", Family::Qword, kAllOnes, Op::Equal, absl::int128(-1), false},
        {"QWORD max > -1", Family::Qword, kAllOnes, Op::Greater, absl::int128(-1), true},
        {"QWORD max == 2^64 - 1", Family::Qword, kAllOnes, Op::Equal, kTwoTo64 - 1, true},
        {"QWORD max < 2^64", Family::Qword, kAllOnes, Op::Less, kTwoTo64, true},
        {"QINT min <= itself", Family::Qint, 0x8000000000000000, Op::LessOrEqual,
         absl::int128(std::numeric_limits<std::int64_t>::min()), true},
        {"QINT min > min - 1", Family::Qint, 0x8000000000000000, Op::Greater,
         absl::int128(std::numeric_limits<std::int64_t>::min()) - 1, true},
        {"QINT min < -2^64", Family::Qint, 0x8000000000000000, Op::Less, -kTwoTo64, false},
        {"INT -32768 sign-extends", Family::Int, 0x8000, Op::Equal, absl::int128(-32768), true},
        {"WORD 32768 zero-extends", Family::Word, 0x8000, Op::Equal, absl::int128(32768), true},
        {"SIGNED BYTE -128", Family::SignedByte, 0x80, Op::Less, std::int32_t{-127}, true},
        {"CHAR 0x80 is signed", Family::Char, 0x80, Op::Equal, absl::int128(-128), true},
        {"WCHAR 0xFFFF is unsigned", Family::WideChar, 0xFFFF, Op::Equal, std::int32_t{65535}, true},
        {"WCHAR reads two bytes", Family::WideChar, 0x12345, Op::Equal, 0x2345 * 1.0, true},
        {"BYTE 128", Family::Byte, 0x80, Op::Greater, std::int32_t{127}, true},
        {"DINT min < max", Family::Dint, 0x80000000, Op::Less, std::int32_t{0x7FFFFFFF}, true},
        // Against doubles 64-bit samples round to the nearest double.
        {"QINT 2^53 + 1 rounds", Family::Qint, 0x20000000000001, Op::Equal, 9007199254740992.0, true},
        {"QINT 2^53 + 1 exact in 128 bits", Family::Qint, 0x20000000000001, Op::Equal,
         absl::int128(9007199254740992), false},
        {"QWORD max rounds to 2^64", Family::Qword, kAllOnes, Op::Equal, 18446744073709551616.0, true},
        // Any byte but 0 is true.
        {"BOOL 0x7F is 1", Family::Bool, 0x7F, Op::Equal, std::int32_t{1}, true},
        {"BOOL 0x80 is 1", Family::Bool, 0x80, Op::Greater, 0.5, true},
        {"BOOL 0 is 0", Family::Bool, 0x00, Op::Equal, absl::int128(0), true},
        // Float samples compare in single precision.
        {"REAL 0.1f == 0.1", Family::Real, Bits(0.1f), Op::Equal, 0.1, true},
        {"DOUBLE (double)0.1f != 0.1", Family::Double, Bits(double{0.1f}), Op::Equal, 0.1, false},
        {"REAL 2^24 == 2^24 + 1", Family::Real, Bits(16777216.0f), Op::Equal, std::int32_t{16777217}, true},
        {"DOUBLE 2^24 != 2^24 + 1", Family::Double, Bits(16777216.0), Op::Equal, std::int32_t{16777217}, false},
        {"DOUBLE 2^53 == 2^53 + 1 in 128 bits", Family::Double, Bits(9007199254740992.0), Op::Equal,
         absl::int128(9007199254740993), true},
        {"REAL max > 2^100", Family::Real, Bits(std::numeric_limits<float>::max()), Op::Greater,
         absl::MakeInt128(std::int64_t{1} << 36, 0), true},
        {"REAL 2^100 == 2^100 + 1 rounded to float", Family::Real, Bits(0x1p100f), Op::Equal,
         absl::MakeInt128(std::int64_t{1} << 36, 1), true},
        {"DOUBLE 2^100 < 2^100 + 2^46 rounded to double", Family::Double, Bits(0x1p100), Op::Less,
         absl::MakeInt128(std::int64_t{1} << 36, std::uint64_t{1} << 46), false},
        {"REAL infinity > 2^100", Family::Real, Bits(std::numeric_limits<float>::infinity()), Op::Greater,
         absl::MakeInt128(std::int64_t{1} << 36, 0), true},
        {"REAL max < 1e300", Family::Real, Bits(std::numeric_limits<float>::max()), Op::Less, 1e300, true},
        // A finite double operand that would round to an infinite float compares
        // in double; any other keeps the single-precision rule.
        {"REAL infinity != DBL_MAX", Family::Real, Bits(kFloatInf), Op::Equal, kDoubleMax, false},
        {"REAL infinity > DBL_MAX", Family::Real, Bits(kFloatInf), Op::Greater, kDoubleMax, true},
        {"REAL -infinity < -DBL_MAX", Family::Real, Bits(-kFloatInf), Op::Less, -kDoubleMax, true},
        {"REAL infinity > the least double that rounds to float infinity", Family::Real, Bits(kFloatInf), Op::Greater,
         kFirstToFloatInf, true},
        {"REAL max < the least double that rounds to float infinity", Family::Real, Bits(kFloatMax), Op::Less,
         kFirstToFloatInf, true},
        {"REAL max == the greatest double below it that rounds to float max", Family::Real, Bits(kFloatMax),
         Op::Equal, std::nextafter(kFirstToFloatInf, 0.0), true},
        {"REAL infinity == infinity", Family::Real, Bits(kFloatInf), Op::Equal,
         std::numeric_limits<double>::infinity(), true},
        {"REAL max < infinity", Family::Real, Bits(kFloatMax), Op::Less, std::numeric_limits<double>::infinity(),
         true},
        {"DOUBLE -0 == 0", Family::Double, Bits(-0.0), Op::Equal, std::int32_t{0}, true},
        // NaN samples equal NaN operands only and are never ordered.
        {"DOUBLE NaN == NaN", Family::Double, Bits(kNan), Op::Equal, kNan, true},
        {"DOUBLE NaN != NaN", Family::Double, Bits(kNan), Op::NotEqual, kNan, false},
        {"DOUBLE NaN > NaN", Family::Double, Bits(kNan), Op::Greater, kNan, false},
        {"DOUBLE NaN == 0", Family::Double, Bits(kNan), Op::Equal, std::int32_t{0}, false},
        {"DOUBLE NaN != 0", Family::Double, Bits(kNan), Op::NotEqual, std::int32_t{0}, true},
        {"DOUBLE NaN <= 0", Family::Double, Bits(kNan), Op::LessOrEqual, absl::int128(0), false},
        {"REAL NaN == NaN", Family::Real, Bits(std::numeric_limits<float>::quiet_NaN()), Op::Equal, kNan, true},
        {"REAL NaN != 0", Family::Real, Bits(std::numeric_limits<float>::quiet_NaN()), Op::NotEqual,
         absl::int128(0), true},
        // NaN operands: unordered, unequal.
        {"DWORD 5 >= NaN", Family::Dword, 5, Op::GreaterOrEqual, kNan, false},
        {"DWORD 5 != NaN", Family::Dword, 5, Op::NotEqual, kNan, true},
        {"DOUBLE 5 >= NaN", Family::Double, Bits(5.0), Op::GreaterOrEqual, kNan, false},
        {"DOUBLE 5 == NaN", Family::Double, Bits(5.0), Op::Equal, kNan, false},
        {"DOUBLE 5 != NaN", Family::Double, Bits(5.0), Op::NotEqual, kNan, true},
        {"WORD (BCD) 1234 >= NaN", Family::WordBcd, 0x1234, Op::GreaterOrEqual, kNan, false},
        // BCD samples compare by their decimal value; a bad digit is NaN.
        {"WORD (BCD) 1234", Family::WordBcd, 0x1234, Op::Equal, std::int32_t{1234}, true},
        {"WORD (BCD) bad digit ==", Family::WordBcd, 0x121A, Op::Equal, std::int32_t{1210}, false},
        {"WORD (BCD) bad digit >", Family::WordBcd, 0x121A, Op::Greater, std::int32_t{0}, false},
        {"WORD (BCD) bad digit !=", Family::WordBcd, 0x121A, Op::NotEqual, std::int32_t{0}, true},
        {"WORD (BCD) bad digit == NaN", Family::WordBcd, 0x121A, Op::Equal, kNan, true},
        {"INT (BCD) -999", Family::IntBcd, 0x8999, Op::Equal, std::int32_t{-999}, true},
        {"INT (BCD) ignores bits 4 to 6", Family::IntBcd, 0xF999, Op::Equal, absl::int128(-999), true},
        {"INT (BCD) -0 == 0", Family::IntBcd, 0x8000, Op::Equal, std::int32_t{0}, true},
        {"INT (BCD) -0 < 0", Family::IntBcd, 0x8000, Op::Less, 0.0, false},
        {"INT (BCD) bad top digit", Family::IntBcd, 0x0A00, Op::GreaterOrEqual, std::int32_t{0}, false},
        {"DINT (BCD) -9999999", Family::DintBcd, 0x89999999, Op::Equal, absl::int128(-9999999), true},
        {"DWORD (BCD) 99999999", Family::DwordBcd, 0x99999999, Op::Equal, 99999999.0, true},
        {"DWORD (BCD) raw 10 is NaN", Family::DwordBcd, 0x0000000A, Op::LessOrEqual, absl::int128(100), false},
        {"BCD compares exactly in double", Family::DwordBcd, 0x12345678, Op::Equal, std::int32_t{12345678}, true},
    };
    // A failed expectation does not end the loop, so one run reports each failing row with its
    // description, operator and operand.
    for (const EdgeCase& c : cases)
        EXPECT_EQ(Compare(c.family, c.sampleBits, c.op, c.operand), c.expected)
            << c.what << ": operator " << kOperatorNames[static_cast<unsigned>(c.op)] << ", " << Describe(c.operand);
}

// In each null check the other argument is valid, so the null result can be put down to the one
// out of range.
TEST(NumericCompareFuncsTest, UnknownOperatorsAndOperandKindsSelectNothing) {
    using Funcs = NumericCompareFuncs<std::uint16_t, NoopConversion>;
    // 6 is the first value past the last operator, so this catches a bound that is one too high.
    EXPECT_EQ(Funcs::SelectFunction(6, 0), nullptr);
    // The largest unsigned value would become -1 if converted to int and could then slip under a
    // check of the upper bound alone.
    EXPECT_EQ(Funcs::SelectFunction(0xFFFFFFFF, 2), nullptr);
    EXPECT_EQ(Funcs::SelectFunction(0, 3), nullptr);
    // The kind is signed, so it needs a lower bound as well as the upper one tested with 3.
    EXPECT_EQ(Funcs::SelectFunction(0, -1), nullptr);
    // The static_cast picks the form of Greater that takes a double operand, and both sides are
    // compared as untyped pointers. This also ties operator 2 to Greater and kind 2 to double, the
    // numbering the helpers above depend on.
    EXPECT_EQ(Funcs::SelectFunction(2, 2), reinterpret_cast<UntypedCompareFunction>(
                                               static_cast<DoubleCompareFunction<std::uint16_t>>(&Funcs::Greater)));
}

}  // namespace

}  // namespace numeric_compare_funcs_test
