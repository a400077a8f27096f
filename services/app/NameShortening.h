// NameShortening is the rule by which signal names are shortened for display:
// cut at a separator, then fitted to a pixel width with "..." at one end.
#pragma once

#include <string>

#include "platform/afxwin/afxwin.h"

namespace common::renderer {
class Font;
class Renderer;
}  // namespace common::renderer

namespace vis {

struct NameShortening {
    // Mode: which part of a name cut at the separator is kept.
    static constexpr int kKeepAfterLast = 0;
    static constexpr int kKeepBeforeFirst = 1;

    bool split = false;        // "Split": cut names at the separator
    wchar_t separator = L'_';  // "Char": a 16-bit character code
    int mode = kKeepAfterLast;  // "Mode": any value but 1 keeps the part after the last separator
    bool ellipsize = true;     // "Ellipsize": "..." at the end (true) or at the beginning (false)

    // {"Split":0,"Char":95,"Mode":0,"Ellipsize":1} for the default rule.
    std::string ToJson() const;
    // Takes each of the four members that the text's JSON object holds as an
    // integer; a text that is no JSON object leaves the rule as it is.
    void FromJson(const std::string& text);

    friend bool operator==(const NameShortening&, const NameShortening&) = default;
};

// The name cut by the rule (unchanged when the rule does not split or the
// name holds no separator).
std::wstring ApplyNameShortening(const std::wstring& name, const NameShortening& rule);

// ApplyNameShortening, then fitted to width pixels with "..." in the device
// context's font (the end the rule says). Without a device context the name
// is only cut.
CString ShortenSignalName(const std::wstring& name, CDC* dc, int width, const NameShortening& rule);
// The same measured with the renderer and font.
std::wstring ShortenSignalNameW(const std::wstring& name, common::renderer::Renderer* renderer,
                                common::renderer::Font* font, int width, const NameShortening& rule);

}  // namespace vis
