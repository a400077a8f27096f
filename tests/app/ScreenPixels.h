// The X server's screen as a person sees it, read with ImageMagick's
// import: how many of its pixels have a colour. For the tests that run the
// program on an X display.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "datatypes/AutoFormatFlags.h"

namespace app_test {

// A colour as ImageMagick's text output writes it: " #RRGGBB ".
inline std::string ScreenColourText(COLORREF colour) {
    char text[16];
    std::snprintf(text, sizeof text, " #%02X%02X%02X ", static_cast<unsigned>(colour & 0xFF),
                  static_cast<unsigned>(colour >> 8 & 0xFF), static_cast<unsigned>(colour >> 16 & 0xFF));
    return text;
}

// The colour the graph gives the trace's first signal.
inline std::string FirstSignalColourText() { return ScreenColourText(AutoFormatFlags::GetColor(0).ToColorRef()); }

// Takes a screenshot into shot and counts its pixels of the colour
// (ScreenColourText); -1 when either fails.
inline long ScreenPixelsOf(const std::filesystem::path& shot, const std::string& colour) {
    const std::string count = "import -window root '" + shot.string() + "' && convert '" + shot.string() +
                              "' -depth 8 txt:- | grep -c '" + colour + "'";
    long shown = -1;
    if (FILE* counting = ::popen(count.c_str(), "r")) {
        char line[32] = {};
        if (std::fgets(line, sizeof line, counting))
            shown = std::strtol(line, nullptr, 10);
        ::pclose(counting);
    }
    return shown;
}

}  // namespace app_test
