// NumericCompareFuncs<T, Conv> is the family of predicates that compare sample
// `index` of a block of T, read through the conversion Conv, with an operand:
// six operators times three operand kinds. Each numeric data type hands out the
// functions of its family; the caller fetches one function and calls it for
// every sample of a block. The sample is always the left operand.
//
// Families in use: BoolSample/BoolConversion (BOOL, ALARM); int8_t (SIGNED
// BYTE, and CHAR as CharSample); uint8_t (BYTE); int16_t (INT) and its BCD
// form; uint16_t (WORD) and its BCD form; WideCharSample (WCHAR); int32_t
// (DINT, TIME) and its BCD form; uint32_t (DWORD) and its BCD form; float
// (REAL); double (DOUBLE); int64_t (QINT); uint64_t (QWORD). The aliases at
// the end name the families whose stored type is not the obvious one; wchar_t
// and bool are refused (see SampleTypes.h).
#pragma once

#include <absl/numeric/int128.h>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "datatypes/SampleConversions.h"
#include "datatypes/SampleTypes.h"

enum class CompareOperator : unsigned { Equal, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual };

// The operand kind also fixes the signature of the function.
enum class CompareOperandKind : int { Int32, Int128, Double };

// A compare function without its signature; cast it back to the signature of
// its operand kind before calling it.
using UntypedCompareFunction = void (*)();
template <class T>
using Int32CompareFunction = bool (*)(const T* samples, std::int32_t index, std::int32_t operand);
template <class T>
using Int128CompareFunction = bool (*)(const T* samples, std::int32_t index, const absl::int128& operand);
template <class T>
using DoubleCompareFunction = bool (*)(const T* samples, std::int32_t index, double operand);

namespace compare_rules {

template <CompareOperator Op, class A, class B>
bool Apply(const A& a, const B& b) {
    switch (Op) {
        case CompareOperator::Equal:
            return a == b;
        case CompareOperator::NotEqual:
            return a != b;
        case CompareOperator::Greater:
            return a > b;
        case CompareOperator::GreaterOrEqual:
            return a >= b;
        case CompareOperator::Less:
            return a < b;
        case CompareOperator::LessOrEqual:
            return a <= b;
    }
    return false;
}

// Integer samples (bool as 0 or 1 included). Against a 32-bit operand only the
// sample's low 32 bits take part, read as signed: DWORD 0x80000000 reads as
// -2^31. Against a 128-bit operand the sample keeps its value. Against a double
// it is rounded to the nearest double.
template <CompareOperator Op, std::integral V>
bool Test(V sample, std::int32_t operand) {
    return Apply<Op>(static_cast<std::int32_t>(sample), operand);
}
template <CompareOperator Op, std::integral V>
bool Test(V sample, const absl::int128& operand) {
    return Apply<Op>(absl::int128(sample), operand);
}
template <CompareOperator Op, std::integral V>
bool Test(V sample, double operand) {
    return Apply<Op>(static_cast<double>(sample), operand);
}

inline bool IsNan(std::int32_t) { return false; }
inline bool IsNan(const absl::int128&) { return false; }
inline bool IsNan(double operand) { return std::isnan(operand); }

// The operand in the sample's precision: float samples compare in single
// precision, double and BCD samples in double precision (each rounded to
// nearest).
//
// Except where that rounding turns a finite operand infinite: then an infinite
// float sample would "equal" DBL_MAX. Such an operand stays a double and the
// float sample is widened instead. Only double operands can: a 128-bit integer
// stays below 2^127, FLT_MAX is about 2^128.
inline constexpr double kLeastDoubleRoundingToFloatInfinity = 0x1.ffffffp+127;  // FLT_MAX + half a step

template <std::floating_point V>
bool FitsPrecisionOf(double operand) {
    if constexpr (std::is_same_v<V, float>)
        return std::isinf(operand) || !(std::fabs(operand) >= kLeastDoubleRoundingToFloatInfinity);
    else
        return true;
}

template <std::floating_point V>
V ToPrecisionOf(std::int32_t operand) {
    return static_cast<V>(operand);
}
template <std::floating_point V>
V ToPrecisionOf(const absl::int128& operand) {
    return static_cast<V>(operand);
}
template <std::floating_point V>
V ToPrecisionOf(double operand) {
    return static_cast<V>(operand);
}

// Floating samples (float, double, decoded BCD). A NaN sample equals a NaN
// operand and differs from every other; it is neither greater nor less than
// anything.
template <CompareOperator Op, std::floating_point V, class Operand>
bool Test(V sample, const Operand& operand) {
    if (std::isnan(sample)) {
        if (Op == CompareOperator::Equal)
            return IsNan(operand);
        if (Op == CompareOperator::NotEqual)
            return !IsNan(operand);
        return false;
    }
    if constexpr (std::is_same_v<Operand, double>) {
        if (!FitsPrecisionOf<V>(operand))
            return Apply<Op>(static_cast<double>(sample), operand);
    }
    return Apply<Op>(sample, ToPrecisionOf<V>(operand));
}

}  // namespace compare_rules

template <class T, class Conv>
struct NumericCompareFuncs {
    static_assert(StoredSampleTypeCheck<T>::kPassed);

    static bool Equal(const T* s, std::int32_t i, std::int32_t o) {
        return Run<CompareOperator::Equal>(s, i, o);
    }
    static bool Equal(const T* s, std::int32_t i, const absl::int128& o) {
        return Run<CompareOperator::Equal>(s, i, o);
    }
    static bool Equal(const T* s, std::int32_t i, double o) { return Run<CompareOperator::Equal>(s, i, o); }

    static bool NotEqual(const T* s, std::int32_t i, std::int32_t o) {
        return Run<CompareOperator::NotEqual>(s, i, o);
    }
    static bool NotEqual(const T* s, std::int32_t i, const absl::int128& o) {
        return Run<CompareOperator::NotEqual>(s, i, o);
    }
    static bool NotEqual(const T* s, std::int32_t i, double o) {
        return Run<CompareOperator::NotEqual>(s, i, o);
    }

    static bool Greater(const T* s, std::int32_t i, std::int32_t o) {
        return Run<CompareOperator::Greater>(s, i, o);
    }
    static bool Greater(const T* s, std::int32_t i, const absl::int128& o) {
        return Run<CompareOperator::Greater>(s, i, o);
    }
    static bool Greater(const T* s, std::int32_t i, double o) {
        return Run<CompareOperator::Greater>(s, i, o);
    }

    static bool GreaterOrEqual(const T* s, std::int32_t i, std::int32_t o) {
        return Run<CompareOperator::GreaterOrEqual>(s, i, o);
    }
    static bool GreaterOrEqual(const T* s, std::int32_t i, const absl::int128& o) {
        return Run<CompareOperator::GreaterOrEqual>(s, i, o);
    }
    static bool GreaterOrEqual(const T* s, std::int32_t i, double o) {
        return Run<CompareOperator::GreaterOrEqual>(s, i, o);
    }

    static bool Less(const T* s, std::int32_t i, std::int32_t o) {
        return Run<CompareOperator::Less>(s, i, o);
    }
    static bool Less(const T* s, std::int32_t i, const absl::int128& o) {
        return Run<CompareOperator::Less>(s, i, o);
    }
    static bool Less(const T* s, std::int32_t i, double o) { return Run<CompareOperator::Less>(s, i, o); }

    static bool LessOrEqual(const T* s, std::int32_t i, std::int32_t o) {
        return Run<CompareOperator::LessOrEqual>(s, i, o);
    }
    static bool LessOrEqual(const T* s, std::int32_t i, const absl::int128& o) {
        return Run<CompareOperator::LessOrEqual>(s, i, o);
    }
    static bool LessOrEqual(const T* s, std::int32_t i, double o) {
        return Run<CompareOperator::LessOrEqual>(s, i, o);
    }

    // The function for an operator (0 to 5) and an operand kind (0 to 2), as a
    // data-type plug-in hands it out; null for any other operator or kind.
    static UntypedCompareFunction SelectFunction(unsigned op, int kind) {
        if (op > 5)
            return nullptr;
        switch (kind) {
            case static_cast<int>(CompareOperandKind::Int32): {
                static constexpr Int32CompareFunction<T> table[] = {&Equal,          &NotEqual, &Greater,
                                                                    &GreaterOrEqual, &Less,     &LessOrEqual};
                return reinterpret_cast<UntypedCompareFunction>(table[op]);
            }
            case static_cast<int>(CompareOperandKind::Int128): {
                static constexpr Int128CompareFunction<T> table[] = {
                    &Equal, &NotEqual, &Greater, &GreaterOrEqual, &Less, &LessOrEqual};
                return reinterpret_cast<UntypedCompareFunction>(table[op]);
            }
            case static_cast<int>(CompareOperandKind::Double): {
                static constexpr DoubleCompareFunction<T> table[] = {
                    &Equal, &NotEqual, &Greater, &GreaterOrEqual, &Less, &LessOrEqual};
                return reinterpret_cast<UntypedCompareFunction>(table[op]);
            }
            default:
                return nullptr;
        }
    }

private:
    template <CompareOperator Op, class Operand>
    static bool Run(const T* samples, std::int32_t index, const Operand& operand) {
        return compare_rules::Test<Op>(Conv::Load(samples, index), operand);
    }
};

// The families whose stored type needs a name of its own.
using BoolCompareFuncs = NumericCompareFuncs<BoolSample, plotting::BoolConversion>;        // BOOL, ALARM
using CharCompareFuncs = NumericCompareFuncs<CharSample, plotting::NoopConversion>;        // CHAR
using WideCharCompareFuncs = NumericCompareFuncs<WideCharSample, plotting::NoopConversion>;  // WCHAR
