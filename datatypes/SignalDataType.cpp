#include "datatypes/SignalDataType.h"

namespace {

struct DataTypeRow {
    UINT familyName;     // string-table id
    unsigned bits;       // 0: no fixed width worth naming
    std::uint32_t bytes;  // 0: samples of varying length
};

// String-table ids of the names.
constexpr UINT kNameWithBits = 10500;  // "%s (%u bit)"
constexpr UINT kUnknown = 10501;
constexpr UINT kBoolean = 10502, kUnsigned = 10503, kSigned = 10504, kUnsignedBcd = 10505,
               kSignedBcd = 10506, kFloat = 10507, kTimeSpan = 10508, kEvent = 10509,
               kCharacter = 10510, kVideoFrame = 10511, kBlob = 10512, kString = 10513, kUrl = 10514;

constexpr DataTypeRow kRows[kSignalDataTypeCount] = {
    {kBoolean, 1, 1},      // 0 BOOL
    {kUnsigned, 8, 1},     // 1 BYTE
    {kUnsignedBcd, 16, 2}, // 2 WORD (BCD)
    {kUnsigned, 16, 2},    // 3 WORD
    {kUnsignedBcd, 32, 4}, // 4 DWORD (BCD)
    {kUnsigned, 32, 4},    // 5 DWORD
    {kSignedBcd, 16, 2},   // 6 INT (BCD)
    {kSigned, 16, 2},      // 7 INT
    {kSignedBcd, 32, 4},   // 8 DINT (BCD)
    {kSigned, 32, 4},      // 9 DINT
    {kFloat, 32, 4},       // 10 REAL
    {kTimeSpan, 32, 4},    // 11 TIME
    {kEvent, 1, 1},        // 12 ALARM
    {kFloat, 64, 8},       // 13 DOUBLE
    {kUnsigned, 64, 8},    // 14 QWORD
    {kSigned, 64, 8},      // 15 QINT
    {kSigned, 8, 1},       // 16 SIGNED BYTE
    {kCharacter, 8, 1},    // 17 CHAR
    {kVideoFrame, 0, 10},  // 18 VIDEO
    {kCharacter, 16, 2},   // 19 WCHAR
    {kBlob, 0, 0},         // 20 BLOB
    {kString, 8, 0},       // 21 STR8
    {kString, 16, 0},      // 22 STR16
    {kString, 32, 0},      // 23 STR32
    {kUrl, 0, 0},          // 24 URL
};

// Negative ids are outside too: the test is unsigned.
const DataTypeRow* FindRow(SignalDataType type) {
    return static_cast<std::uint32_t>(type) < static_cast<std::uint32_t>(kSignalDataTypeCount) ? &kRows[type]
                                                                                                : nullptr;
}

}  // namespace

CString GetDataTypeName(SignalDataType type) {
    CString name;
    const DataTypeRow* row = FindRow(type);
    if (!row) {
        name.LoadString(kUnknown);
        return name;
    }
    name.LoadString(row->familyName);
    if (row->bits == 0)
        return name;
    CString format;
    format.LoadString(kNameWithBits);
    CString withBits;
    withBits.Format(format, name.GetString(), row->bits);
    return withBits;
}

std::uint32_t GetDataTypeSize(SignalDataType type) {
    const DataTypeRow* row = FindRow(type);
    return row ? row->bytes : 0;
}
