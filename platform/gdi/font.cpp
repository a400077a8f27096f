// Creating logical fonts.
#include "platform/gdi/font.h"
#include "platform/gdi/internal/objects.h"

#include <cwchar>

using namespace platform::gdi;

// Turns font descriptions into registered handles. CreateFontW packs its arguments into a LOGFONTW
// and passes it to CreateFontIndirectW, which stores a copy in a Font. The face name is not
// checked against the installed fonts here.
HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf)
        return nullptr;
    auto font = std::make_shared<Font>();
    font->logFont = *lplf;
    // A name that fills the whole array loses its last character, so that the stored copy is
    // terminated.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return static_cast<HFONT>(Register(font));
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    // Zeroed first: a null pszFaceName leaves the name empty, and wcsncpy below never writes the
    // final terminator.
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Compared with zero rather than just cast, since a cast to BYTE would turn 0x100 into 0.
    lf.lfItalic = static_cast<BYTE>(bItalic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName)
        std::wcsncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}
