// Other programs' WM_COPYDATA requests as bytes: what is read, what is refused.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/CopyDataRequest.h"

namespace copy_data_request_test {

using namespace std::string_literals;

namespace {

// Hands raw payloads to ParseCopyDataRequest and checks which become a request and which are
// refused. A payload is UTF-16 text copied byte for byte, with fields separated by asterisks; the
// closing NUL must be spelled out in the literal, since nothing here adds one. The first test
// walks a table of payloads, the second reads absent fields and splits a view state.
std::vector<char> Utf16Bytes(const std::u16string& text) {
    std::vector<char> bytes(text.size() * sizeof(char16_t));
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

struct Case {
    const char* name;
    ULONG_PTR code;
    std::vector<char> bytes;
    bool nullData;
    bool accepted;
    std::vector<CString> fields;
};

TEST(CopyDataRequest, ReadsTrimmedFieldsAndRefusesMalformedPayloads) {
    // The s suffix keeps what follows an embedded NUL: the third payload is 8 units, 16 bytes, yet
    // only the /a before the first NUL is read. The payload of 7 bytes does contain a whole NUL
    // unit, so its odd length is what gets it refused.
    const Case cases[] = {
        {"open with view state and extras", 0x0BE2F11E, Utf16Bytes(u" /t/a.ovtrace * Table, Zoom *r.zrp* 5 \0"s),
         false, true, {L"/t/a.ovtrace", L"Table, Zoom", L"r.zrp", L"5"}},
        {"open without view state", 0x0BE2F11E, Utf16Bytes(u"/t/a.ovtrace\0"s), false, true, {L"/t/a.ovtrace"}},
        {"text ends at the first NUL", 0x0BE2F11E, Utf16Bytes(u"/a\0/b*c\0"s), false, true, {L"/a"}},
        {"new document", 0x2E37E3B1, Utf16Bytes(u"plan*target\0"s), false, true, {L"plan", L"target"}},
        {"characters beyond 16 bits", 0x2E37E3B1, Utf16Bytes(u"\U0001F600*\u00e4\0"s), false, true,
         {L"\U0001F600", L"\u00e4"}},
        // Each byte of a name that is not UTF-8 as the lone surrogate U+DC00 + byte.
        {"a file name that is not UTF-8", 0x0BE2F11E, Utf16Bytes(u"/t/tr\xDCFF\xDCFE.ovtrace**/t/f-\xDCFF.zrp\0"s),
         false, true, {L"/t/tr\xDCFF\xDCFE.ovtrace", L"", L"/t/f-\xDCFF.zrp"}},
        {"bring to front reads nothing", 0x54031257, {}, true, true, {}},
        {"no NUL within the bytes", 0x0BE2F11E, Utf16Bytes(u"/t/a.ovtrace"), false, false, {}},
        {"an odd number of bytes", 0x0BE2F11E, {'/', 0, 'a', 0, 0, 0, 0}, false, false, {}},
        {"no data for a request that has fields", 0x2E37E3B1, {}, true, false, {}},
        {"empty data", 0x0BE2F11E, {}, false, false, {}},
        {"an unknown code", 0x12345678, Utf16Bytes(u"/t/a.ovtrace\0"s), false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The structure takes a pointer to mutable data and the case is const, hence the copy.
        std::vector<char> bytes = c.bytes;
        COPYDATASTRUCT data{c.code, static_cast<DWORD>(bytes.size()), c.nullData ? nullptr : bytes.data()};
        if (c.nullData)
            data.cbData = 8;  // a size without data must not be read
        const std::optional<CopyDataRequest> request = ParseCopyDataRequest(&data);
        ASSERT_EQ(request.has_value(), c.accepted);
        if (request) {
            EXPECT_EQ(static_cast<ULONG_PTR>(request->code), c.code);
            // Bring to front carries no fields, so nothing is asked of them here.
            if (c.code != 0x54031257)
                EXPECT_EQ(request->fields, c.fields);
        }
    }
    // Here the structure itself is absent, not just its data pointer.
    EXPECT_FALSE(ParseCopyDataRequest(nullptr));
}

TEST(CopyDataRequest, MissingFieldsReadEmptyAndViewStatesSplitTrimmed) {
    const std::vector<char> bytes = Utf16Bytes(u"/t/a.ovtrace\0"s);
    COPYDATASTRUCT data{0x0BE2F11E, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    const std::optional<CopyDataRequest> request = ParseCopyDataRequest(&data);
    ASSERT_TRUE(request);
    // The payload has one field, at index 0; index 1 is just past the end and 7 far past it, and
    // both read as an empty text.
    EXPECT_EQ(request->Field(1), CString());
    EXPECT_EQ(request->Field(7), CString());
    // Two commas make three parts, so the trailing comma yields an empty last one.
    EXPECT_EQ(SplitViewState(L" graph , 1 ,"), (std::vector<CString>{L"graph", L"1", L""}));
}

}  // namespace

}  // namespace copy_data_request_test
