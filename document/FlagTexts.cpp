#include "document/FlagTexts.h"

#include "platform/mfc/afx.h"
#include "resources/resource.h"

namespace doc {

namespace {
std::wstring Load(UINT id) {
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}
}  // namespace

const std::wstring& DefaultMeasurementName() {
    static const std::wstring text = Load(IDS_FLAG_DIMENSION);
    return text;
}

const std::wstring& ChainDimensioningName() {
    static const std::wstring text = Load(IDS_FLAG_CHAIN_DIMENSIONING);
    return text;
}

const std::wstring& SignalDimensioningName() {
    static const std::wstring text = Load(IDS_FLAG_SIGNAL_DIMENSIONING);
    return text;
}

const std::wstring& FlagGroupName() {
    static const std::wstring text = Load(IDS_FLAG_GROUP_OF_FLAGS);
    return text;
}

const std::wstring& RedCursorDescription() {
    static const std::wstring text = Load(IDS_FLAG_RED_CURSOR);
    return text;
}

const std::wstring& BlueCursorDescription() {
    static const std::wstring text = Load(IDS_FLAG_BLUE_CURSOR);
    return text;
}

}  // namespace doc
