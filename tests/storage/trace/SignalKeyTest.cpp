// The signal key and its text form, by which signals link across traces.
#include <gtest/gtest.h>

#include <string>

#include "storage/trace/SignalKey.h"

namespace signal_key_test {

namespace {

using DM::SignalKey;

struct ParseCase {
    const char* text;  // null for a null text
    SignalKey before;
    SignalKey after;
};

class SignalKeyParsing : public testing::TestWithParam<ParseCase> {};

TEST_P(SignalKeyParsing, ReadsTheFieldsInTheOrderWritten) {
    const ParseCase& c = GetParam();
    SignalKey narrow = c.before;
    narrow.Parse(c.text);
    EXPECT_EQ(narrow, c.after);

    SignalKey wide = c.before;
    std::wstring wideText = c.text != nullptr ? std::wstring(c.text, c.text + std::string(c.text).size()) : L"";
    wide.ParseWide(c.text != nullptr ? wideText.c_str() : nullptr);
    EXPECT_EQ(wide, c.after);

    if (c.text != nullptr) {
        SignalKey fromString = c.before;
        fromString.Parse(std::string(c.text));
        EXPECT_EQ(fromString, c.after);
    }
}

const SignalKey kOld(7, 9, 0x55);

INSTANTIATE_TEST_SUITE_P(
    Texts, SignalKeyParsing,
    testing::Values(
        ParseCase{"0000001a 00 0003", {}, {0, 3, 26}},
        ParseCase{"1a", kOld, {7, 9, 26}},  // only the block id
        ParseCase{"1a 2 5", kOld, {2, 5, 26}},
        ParseCase{"1a 2", kOld, {2, 9, 26}},
        ParseCase{"ffffffffff 0 0", kOld, {0, 0, 0xFFFFFFFF}},  // beyond 32 bits saturates
        ParseCase{"0x1A 0x102 0x10005", kOld, {0x02, 0x0005, 0x1A}},  // low 8 and 16 bits
        ParseCase{"  1a  3  4", kOld, {3, 4, 26}},
        ParseCase{"1a ", kOld, {0, 0, 26}},  // nothing readable after the blank gives 0
        ParseCase{"zz", kOld, {0, 0, 0}},    // no digits: 0, and the rest reads as 0 too
        ParseCase{"", kOld, kOld},
        ParseCase{nullptr, kOld, kOld}));

TEST(SignalKey, TextHasFixedWidthLowercaseHex) {
    struct {
        SignalKey key;
        const char* text;
    } cases[] = {
        {{0, 3, 26}, "0000001a 00 0003"},
        {{255, 65535, 0xFFFFFFFF}, "ffffffff ff ffff"},
        {{0xAB, 0xCDEF, 0x0123ABCD}, "0123abcd ab cdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key.ToString(), c.text);
        EXPECT_EQ(SignalKey(c.key.ToString().c_str()), c.key) << c.text;
    }
}

TEST(SignalKey, IsAPackedSevenByteValueThatStartsAtZero) {
    EXPECT_EQ(sizeof(SignalKey), 7u);
    EXPECT_EQ(SignalKey(nullptr), SignalKey(0, 0, 0));
    EXPECT_EQ(SignalKey(""), SignalKey(0, 0, 0));
}

}  // namespace

}  // namespace signal_key_test
