// Resolving logical fonts to the desktop's fonts.
#include "platform/gdi/internal/fonts.h"

#include "platform/user/platformwindow.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace platform::gdi {

namespace {

// Turns a LOGFONTW into a ResolvedFont that holds family, pixel size, style and text metrics.
// Resolve makes sure that Qt's GUI side is up, then looks in a cache shared by all callers and
// runs Build on a miss. Build replaces Marlett and the interface faces by the interface font and
// measures the outcome through MakeFont. Text for a Marlett font has to pass through Translate
// before Width, which measures the string exactly as given.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Qt's font classes need a QGuiApplication. One that exists already is used; otherwise EnsureGui
// decides whether fonts can be resolved at all.
bool FontsUsable() {
    if (QGuiApplication::instance())
        return true;
    return user::EnsureGui();
}

// The Marlett letters the program draws, as symbols of the interface font.
wchar_t MarlettSymbol(QChar letter) {
    switch (letter.unicode()) {
    case u'a': return L'\u2713';  // check mark
    case u'b': return L'\u2714';  // heavy check mark
    case u'e': return L'\u25A1';  // the box (e and f together on Windows)
    // Translate drops letters that map to 0. The box is already drawn whole for e, so "ef" gives
    // one box, not two.
    case u'f': return 0;
    case u'0': return L'_';       // minimise
    case u'1': return L'\u25A1';  // maximise
    case u'2': return L'\u25A3';  // restore
    case u'r': return L'\u2715';  // close
    case u'3': return L'\u25C0';  // arrows: left, right, up, down
    case u'4': return L'\u25B6';
    case u'5': return L'\u25B2';
    case u'6': return L'\u25BC';
    default: return 0;
    }
}

// The em height in pixels of a font whose cell (ascent + descent) is cell pixels.
int EmForCell(const QString& family, int weight, bool italic, int cell) {
    QFont probe(family);
    // Measured at 100 pixels, where rounding matters little, and then scaled in proportion.
    probe.setPixelSize(100);
    probe.setWeight(static_cast<QFont::Weight>(weight));
    probe.setItalic(italic);
    QFontMetricsF fm(probe);
    double height = fm.ascent() + fm.descent();
    if (height <= 0)
        return cell;
    // If ascent and descent add up to 125 at 100 pixels, a cell of 20 gives an em of 16. The
    // result is at least 1, as a pixel size must be positive.
    return std::max(1, static_cast<int>(std::lround(cell * 100.0 / height)));
}

std::shared_ptr<ResolvedFont> Build(const LOGFONTW& lf) {
    auto font = std::make_shared<ResolvedFont>();
    // The length is bounded by the array, so a face name without a terminator is not read past its
    // end.
    std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
    LOGFONTW interfaceFont = user::InterfaceFont();
    // Must be decided before face is replaced below, as the replacement no longer tells Marlett
    // apart; Translate depends on this flag.
    font->marlett = Lower(face) == L"marlett";
    if (font->marlett || IsInterfaceFace(face))
        face = std::wstring(interfaceFont.lfFaceName, wcsnlen(interfaceFont.lfFaceName, LF_FACESIZE));
    font->family = QString::fromWCharArray(face.c_str(), static_cast<qsizetype>(face.size()));
    // Zero means no preference and becomes normal weight; other values are held within 1..1000,
    // the range QFont takes.
    font->weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 1, 1000);
    font->italic = lf.lfItalic != 0;
    font->underline = lf.lfUnderline != 0;
    font->strikeOut = lf.lfStrikeOut != 0;
    font->antialias = lf.lfQuality != 3;  // NONANTIALIASED_QUALITY
    // Three cases: -16 is an em of 16 pixels as it stands, +16 is a cell that EmForCell converts,
    // and 0 takes the interface font's em height, or 12 if that font's height is not negative.
    if (lf.lfHeight < 0)
        font->pixelSize = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        font->pixelSize = EmForCell(font->family, font->weight, font->italic, lf.lfHeight);
    else
        font->pixelSize = std::max<LONG>(1, interfaceFont.lfHeight < 0 ? -interfaceFont.lfHeight : 12);

    // MakeFont reads the family, size and style fields, so they must all be set by now.
    QFontMetrics fm(font->MakeFont());
    TEXTMETRICW& tm = font->metrics;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell beyond the em: a cell of 20 with an em of 16 gives 4. Held at 0 for
    // fonts whose cell is smaller than their em.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - font->pixelSize);
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = font->weight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = L' ';
    tm.tmLastChar = static_cast<WCHAR>(0xFFFC);
    tm.tmDefaultChar = L'?';
    tm.tmBreakChar = L' ';
    tm.tmItalic = font->italic ? 1 : 0;
    tm.tmUnderlined = font->underline ? 1 : 0;
    tm.tmStruckOut = font->strikeOut ? 1 : 0;
    // The low bit set means a variable pitch, as in the documented (inverted) sense.
    tm.tmPitchAndFamily = static_cast<BYTE>((QFontInfo(font->MakeFont()).fixedPitch() ? 0 : 1) | 0x06);
    // Apart from Marlett, this repeats the character set asked for; it is not read from the font
    // that was found.
    tm.tmCharSet = font->marlett ? 2 : lf.lfCharSet;  // SYMBOL_CHARSET
    return font;
}

}  // namespace

bool IsInterfaceFace(const std::wstring& face) {
    // The name is lowered before comparing, so new entries must be in lower case.
    static const wchar_t* const kFaces[] = {L"",        L"ms shell dlg", L"ms shell dlg 2", L"ms sans serif",
                                             L"microsoft sans serif", L"segoe ui", L"tahoma", L"system"};
    std::wstring lower = Lower(face);
    for (const wchar_t* known : kFaces)
        if (lower == known)
            return true;
    return false;
}

QFont ResolvedFont::MakeFont() const {
    QFont font(family);
    // Set in pixels rather than points, so the screen's resolution does not alter the size.
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    if (!antialias)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QString ResolvedFont::Translate(const QString& text) const {
    if (!marlett)
        return text;
    QString symbols;
    // Letters without a symbol vanish, so the result can be shorter than the text and positions in
    // one do not fit the other.
    for (QChar c : text)
        if (wchar_t symbol = MarlettSymbol(c))
            symbols += QChar(static_cast<char16_t>(symbol));
    return symbols;
}

int ResolvedFont::Width(const QString& drawn) const {
    return drawn.isEmpty() ? 0 : QFontMetrics(MakeFont()).horizontalAdvance(drawn);
}

std::shared_ptr<const ResolvedFont> Resolve(const LOGFONTW& logFont) {
    if (!FontsUsable())
        return nullptr;
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const ResolvedFont>> cache;
    // The key is the structure's raw bytes. Characters left behind the name's terminator count
    // too, so such requests get entries of their own, but equal keys always mean equal requests.
    std::string key(reinterpret_cast<const char*>(&logFont), sizeof(LOGFONTW));
    // Held during Build as well, so two threads asking for the same new font build it once. Build
    // must not call Resolve, because the mutex is not recursive.
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    std::shared_ptr<const ResolvedFont> font = Build(logFont);
    cache[key] = font;
    return font;
}

}  // namespace platform::gdi
