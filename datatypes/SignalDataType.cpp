#include "datatypes/SignalDataType.h"

#include "resources/resource.h"

namespace {

struct DataTypeRow {
    UINT familyName;     // string-table id
    unsigned bits;       // 0: no fixed width worth naming
    std::uint32_t bytes;  // 0: samples of varying length
};

// Family names by their string-table ids.
constexpr UINT kBoolean = IDS_TYPE_BOOLEAN, kUnsigned = IDS_TYPE_UNSIGNED_INTEGER,
               kSigned = IDS_TYPE_SIGNED_INTEGER, kUnsignedBcd = IDS_TYPE_UNSIGNED_BCD,
               kSignedBcd = IDS_TYPE_SIGNED_BCD, kFloat = IDS_TYPE_FLOAT, kTimeSpan = IDS_TYPE_TIME_SPAN,
               kEvent = IDS_TYPE_EVENT, kCharacter = IDS_TYPE_CHARACTER, kVideoFrame = IDS_TYPE_VIDEO_FRAME,
               kBlob = IDS_TYPE_BLOB, kString = IDS_TYPE_STRING, kUrl = IDS_TYPE_URL;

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
        name.LoadString(IDS_DATA_TYPE_UNKNOWN);
        return name;
    }
    name.LoadString(row->familyName);
    if (row->bits == 0)
        return name;
    CString format;
    format.LoadString(IDS_DATA_TYPE_WITH_BITS);  // "%s (%u bit)"
    CString withBits;
    withBits.Format(format, name.GetString(), row->bits);
    return withBits;
}

std::uint32_t GetDataTypeSize(SignalDataType type) {
    const DataTypeRow* row = FindRow(type);
    return row ? row->bytes : 0;
}
