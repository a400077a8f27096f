// Logical fonts resolved to the desktop's fonts, with GDI's metrics. Shared
// with the GDI+ layer.
#pragma once

#include "platform/gdi/text.h"
#include "platform/user/gditypes.h"

#include <QFont>
#include <QString>

#include <memory>

namespace platform::gdi {

struct ResolvedFont {
    QString family;
    int pixelSize = 12;  // the em height
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool antialias = true;
    bool marlett = false;  // letters stand for symbols (Translate)
    TEXTMETRICW metrics{};

    // A new QFont of this description (QFonts are not shared across threads).
    QFont MakeFont() const;
    // The text as it is drawn: Marlett letters become their symbols.
    QString Translate(const QString& text) const;
    // The advance of the (translated) text in pixels.
    int Width(const QString& drawn) const;
};

// The font of a logical font; null when no fonts can be had (no
// QGuiApplication and not on the main thread to make one).
std::shared_ptr<const ResolvedFont> Resolve(const LOGFONTW& logFont);

// The face names that stand for the interface font.
bool IsInterfaceFace(const std::wstring& face);

}  // namespace platform::gdi
