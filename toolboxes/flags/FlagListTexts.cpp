/*
 * Cuts a description to one cell line; blank lines at its start vanish first, since TrimLeft
 * removes line feeds too.
 */
#include "toolboxes/flags/FlagListTexts.h"

CString DescriptionLine(const std::wstring& description) {
    CString text(description.c_str());
    text.TrimLeft();
    const int lineFeed = text.Find(L'\n');
    if (lineFeed < 0)
        return text;
    CString rest = text.Mid(lineFeed + 1);
    rest.Trim();
    text = text.Left(lineFeed);
    text.TrimRight();
    if (!rest.IsEmpty())
        text += L"...";
    return text;
}
