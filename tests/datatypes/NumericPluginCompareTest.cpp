/*
 * Checks the comparison predicates that numeric plug-ins hand out through GetCompareFunction. One
 * test walks operator and kind numbers across and just past their valid ranges and looks at which
 * lookups return null. The other picks a plug-in by instance name, casts its type-erased predicate
 * back to the stored sample type and runs it on a raw bit pattern against a double operand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "NumericPluginCases.h"

namespace numeric_plugin_compare_test {

namespace {

using namespace numeric_test;

// Every instance hands out a predicate for each operator 0..5 and kind 0..2,
// and the very one its compare family selects; none outside those.
TEST(NumericPluginCompare, EveryOperatorAndKindHasItsPredicateAndNothingElse) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        auto plugin = document.Make(instance);
        // Both ranges overrun by one at the ends that can fail: operator 6 and kinds -1 and 3 must
        // give null, so 18 of the 35 pairs exist.
        for (unsigned op = 0; op <= 6; ++op)
            for (int kind = -1; kind <= 3; ++kind) {
                const bool exists = op <= 5 && kind >= 0 && kind <= 2;
                EXPECT_EQ(plugin->GetCompareFunction(op, kind) != nullptr, exists) << op << "," << kind;
            }
    }
    auto boolPlugin = document.Make(AllInstances().front());
    EXPECT_EQ(boolPlugin->GetCompareFunction(3, 2), BoolCompareFuncs::SelectFunction(3, 2));
}

// Runs the double-operand predicate for op on a sample of stored type T.
template <class T>
bool RunPredicate(CSignalTypePlugin& plugin, unsigned op, std::uint64_t bits, double operand) {
    T sample{};
    // Copies only the first sizeof(T) bytes, which hold the low-order bits on a little-endian
    // machine: 0x1234 fills a uint16_t whole. T must be the type the plug-in stores, since the
    // cast below is unchecked.
    std::memcpy(&sample, &bits, sizeof sample);
    const auto predicate = reinterpret_cast<DoubleCompareFunction<T>>(plugin.GetCompareFunction(op, 2));
    EXPECT_NE(predicate, nullptr);
    // EXPECT_NE records a failure but carries on, so null is tested again before the call.
    return predicate != nullptr && predicate(&sample, 0, operand);
}

TEST(NumericPluginCompare, PredicatesCompareTheConvertedSample) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* type;
        bool (*run)(CSignalTypePlugin&, unsigned, std::uint64_t, double);
        std::uint64_t bits;
        unsigned op;
        double operand;
        bool result;
    };
    // 1e39 exceeds the largest float, about 3.4e38; narrowing the operand to float could make it
    // infinity and equal to this sample.
    const float realInf = std::numeric_limits<float>::infinity();
    std::uint32_t realInfBits = 0;
    std::memcpy(&realInfBits, &realInf, sizeof realInfBits);
    const Case cases[] = {
        {"WORD", RunPredicate<std::uint16_t>, 1234, 2, 1000.0, true},
        {"WORD", RunPredicate<std::uint16_t>, 1234, 2, 1234.0, false},
        {"WORD (BCD)", RunPredicate<std::uint16_t>, 0x1234, 0, 1234.0, true},  // decoded before comparing
        {"BOOL", RunPredicate<BoolSample>, 7, 0, 1.0, true},
        {"REAL", RunPredicate<float>, realInfBits, 0, kInf, true},
        {"REAL", RunPredicate<float>, realInfBits, 0, 1e39, false},  // a finite operand stays finite
        {"REAL", RunPredicate<float>, realInfBits, 2, 1e39, true},
    };
    PluginDocument document;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " op " + std::to_string(c.op) + " " + std::to_string(c.operand));
        std::unique_ptr<CSignalTypePlugin> plugin;
        for (const Instance& instance : AllInstances())
            if (std::strcmp(instance.name, c.type) == 0)
                plugin = document.Make(instance);
        // A type name matching no instance leaves plugin null, and the next line dereferences it.
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(c.run(*plugin, c.op, c.bits, c.operand), c.result);
    }
}

}  // namespace

}  // namespace numeric_plugin_compare_test
