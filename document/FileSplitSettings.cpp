/*
 * Stores the file-split settings as one XML element with a child for each value. Two tables tie
 * child names to members, and Save and Load both walk them, so a 32-bit setting is added in one of
 * them and in kChildren. AlignTime is handled by hand between the tables, because it is a time
 * stamp in 64-bit nanoseconds.
 */
#include "document/FileSplitSettings.h"

#include <array>
#include <ctime>
#include <string_view>

#include "foundation/TimeUnits.h"
#include "foundation/XmlString.h"

namespace {

// Local midnight of today; a date the runtime cannot give raises as
// CTimeStamp::FromDateTime does for fields out of range.
CTimeStamp TodayMidnight() {
    std::tm fields{};
    if (!CTimeStamp::Now().ToCTime().GetLocalTm(&fields))
        fields = std::tm{};  // month 0 makes FromDateTime raise
    // std::tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 mean January
    // 2000.
    return CTimeStamp::FromDateTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, 0, 0, 0, 0);
}

struct Field {
    const char* name;
    std::int32_t FileSplitSettings::*value;
};

// In the order in which they are written; AlignTime comes after Align.
constexpr Field kFieldsBeforeAlignTime[] = {
    {"SplitMode", &FileSplitSettings::m_splitMode},
    {"SplitFileSize", &FileSplitSettings::m_splitFileSize},
    {"SplitTimeValue", &FileSplitSettings::m_splitTimeValue},
    {"SplitTimeUnit", &FileSplitSettings::m_splitTimeUnit},
    {"Align", &FileSplitSettings::m_align},
};
constexpr Field kFieldsAfterAlignTime[] = {
    {"RingBuffer", &FileSplitSettings::m_ringBuffer},
    {"RingBufDays", &FileSplitSettings::m_ringBufDays},
};
constexpr const char* kAlignTime = "AlignTime";
// Has to list each name of both tables and AlignTime; a name left out would be kept as unknown and
// saved twice.
constexpr std::array<std::string_view, 8> kChildren = {"SplitMode", "SplitFileSize", "SplitTimeValue",
                                                       "SplitTimeUnit", "Align", kAlignTime, "RingBuffer",
                                                       "RingBufDays"};

}  // namespace

FileSplitSettings::FileSplitSettings() : m_alignTime(TodayMidnight()) {}

bool FileSplitSettings::Save(DM::XmlString& writer) const {
    writer.OpenElement(kElementName, true);
    m_kept.WriteAttributes(writer);
    for (const Field& field : kFieldsBeforeAlignTime)
        writer.WriteInt64Element(field.name, this->*field.value);
    writer.WriteInt64Element(kAlignTime, m_alignTime.ToNanoseconds());
    for (const Field& field : kFieldsAfterAlignTime)
        writer.WriteInt64Element(field.name, this->*field.value);
    m_kept.WriteChildren(writer);
    return writer.CloseElement(true);
}

// A missing element or child leaves the members concerned at their present values.
bool FileSplitSettings::Load(DM::XmlString& reader) {
    DM::XmlString element(false);
    if (reader.FindElement(kElementName, false, false) && reader.EnterElement(element, true)) {
        m_kept.Keep(reader, kChildren);
        auto readFields = [&](const auto& fields) {
            for (const Field& field : fields) {
                if (element.FindElement(field.name, false, true))
                    element.ReadInt32(this->*field.value);
            }
        };
        readFields(kFieldsBeforeAlignTime);
        std::int64_t alignTime = 0;
        if (element.FindElement(kAlignTime, false, true) && element.ReadInt64(alignTime)) {
            // Whole seconds: the part below the second is dropped, toward the
            // earlier second also before 1970.
            std::int64_t seconds = alignTime / kNsPerSecond;
            // Division truncates toward zero: -1.5 s gives -1 with a negative remainder, and the
            // decrement makes it -2. Exact seconds have no remainder and stay.
            if (alignTime % kNsPerSecond < 0)
                --seconds;
            m_alignTime = CTimeStamp::FromCTime(CTime(seconds));
        }
        readFields(kFieldsAfterAlignTime);
    }
    // Asks for the reader's whole count, so an error counted there before this call also gives
    // false.
    return reader.GetErrorCount() == 0;
}
