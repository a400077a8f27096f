// Numbers in records are written in the C locale of the writing program, which
// follows the user's locale: a German user's file holds "2,5". Every case runs
// under a locale with a decimal point and one with a decimal comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/XmlString.h"
#include "tests/support/TimeZoneAndLocale.h"

namespace xml_number_test {

using DM::XmlString;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The locale is a member, so it is set before SetUp runs and stays in force through the test body;
// number formatting and parsing in a case use the separator of its parameter.
class XmlNumbers : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a case cannot pass under the
        // wrong separator just because the locale is absent.
        if (!m_locale.Available())
            GTEST_SKIP() << "locale " << GetParam() << " is not installed (scripts/install-deps makes it)";
    }

    ScopedNumericLocale m_locale{GetParam()};
};

// Googletest allows only letters, digits and underscores in the suffix, so "de_DE.UTF-8" itself
// cannot serve; its first five characters pick the name.
INSTANTIATE_TEST_SUITE_P(Locales, XmlNumbers, testing::Values("C.UTF-8", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5) == "de_DE"
                                                           ? std::string("DecimalComma")
                                                           : std::string("DecimalPoint"); });

// Plain == would reject NaN against NaN, so two NaNs match whatever their bits are, and other
// values must agree bit for bit.
bool SameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;  // tells -0.0 from 0.0
}

TEST_P(XmlNumbers, ParseDoubleAcceptsBothSeparatorsAndEveryNonFiniteSpelling) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Parsing stops at the first character that does not fit: "12abc" gives 12, and text with no
    // leading number gives 0. "  -0,25e1" skips the blanks and gives -0.25 * 10 = -2.5.
    const std::pair<const char*, double> cases[] = {
        {"1,5", 1.5},        {"1.5", 1.5},     {"  -0,25e1", -2.5}, {"12abc", 12.0},  {"x", 0.0},
        {"", 0.0},           {"NaN", nan},     {"1.#QNAN", nan},    {"-nan(ind)", nan}, {"inf", kInfinity},
        {"-INF", -kInfinity}, {"-1.#INF", -kInfinity}, {"1.#INF", kInfinity},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_TRUE(SameDouble(ParseDouble(text), expected)) << '"' << text << "\" gave " << ParseDouble(text);
}

TEST_P(XmlNumbers, DoublesRoundTripExactlyInAnyLocale) {
    const double values[] = {0.1,     2.5,       -123.456, 1.0 / 3.0, 1e-300, 5e-324, -0.0,
                             1e21,    123456789012345678.0, std::numeric_limits<double>::max(),
                             kInfinity, -kInfinity, std::numeric_limits<double>::quiet_NaN()};
    XmlString writer(true);
    writer.OpenElement("R", true);
    for (double value : values)
        writer.WriteDoubleElement("D", value);
    writer.CloseElement(true);
    writer.Reparse();

    // Read back under this locale and under the other kind of separator.
    for (const char* readingLocale : {GetParam(), "C"}) {
        SCOPED_TRACE(readingLocale);
        ScopedNumericLocale reading(readingLocale);
        // Each pass copies the writer and so starts at the top of the document again. Text written
        // under de_DE holds "2,5", and the pass under "C" must still read 2.5 from it.
        XmlString reader(writer);
        reader.FindElement("R", false, true);
        reader.EnterElement(reader, true);
        for (double value : values) {
            double read = 0.0;
            // The search goes on after the current child, so each round takes the next D in the
            // order written. Right after entering R there is no current child and the first D is
            // found.
            ASSERT_TRUE(reader.FindElement("D", true, true));
            EXPECT_TRUE(reader.ReadDouble(read));
            EXPECT_TRUE(SameDouble(read, value)) << value << " read as " << read;
        }
        EXPECT_EQ(reader.GetErrorCount(), 0u);
    }
}

TEST_P(XmlNumbers, DoublesUseTheLocalesSeparatorAndIntegersNoGrouping) {
    const bool comma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    // Proves that the locale really took effect; without it the comma case could expect and get a
    // decimal point.
    ASSERT_EQ(comma, std::string(GetParam()).starts_with("de_DE"));
    XmlString writer(false);
    writer.OpenElement("R", false);
    writer.WriteDoubleElement("D", 2.5);
    writer.WriteInt64Element("I", 1234567);
    writer.CloseElement(true);
    EXPECT_EQ(writer.GetText(), comma ? "<R>\n\t<D>2,5</D>\n\t<I>1234567</I>\n</R>"
                                      : "<R>\n\t<D>2.5</D>\n\t<I>1234567</I>\n</R>");
}

}  // namespace

}  // namespace xml_number_test
