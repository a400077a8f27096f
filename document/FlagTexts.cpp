/*
 * Hands out the flag model's texts as references to function-local statics, so each is loaded once
 * and comparing a name with it copies nothing. A text keeps the language in which it was first
 * loaded.
 */
#include "document/FlagTexts.h"

#include "foundation/StringTable.h"
#include "resources/resource.h"

namespace doc {

const std::wstring& DefaultMeasurementName() {
    static const std::wstring text = LoadWString(IDS_FLAG_DIMENSION);
    return text;
}

const std::wstring& ChainDimensioningName() {
    static const std::wstring text = LoadWString(IDS_FLAG_CHAIN_DIMENSIONING);
    return text;
}

const std::wstring& SignalDimensioningName() {
    static const std::wstring text = LoadWString(IDS_FLAG_SIGNAL_DIMENSIONING);
    return text;
}

const std::wstring& FlagGroupName() {
    static const std::wstring text = LoadWString(IDS_FLAG_GROUP_OF_FLAGS);
    return text;
}

const std::wstring& CursorDescription(Cursor cursor) {
    // Both texts load at the first call, whichever cursor is asked for.
    static const std::wstring red = LoadWString(IDS_FLAG_RED_CURSOR);
    static const std::wstring blue = LoadWString(IDS_FLAG_BLUE_CURSOR);
    return cursor == Cursor::Red ? red : blue;
}

}  // namespace doc
