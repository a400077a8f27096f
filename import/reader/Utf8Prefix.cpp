#include "import/reader/Utf8Prefix.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // A sequence is at most four bytes: never step back further than three.
    for (int back = 0; back < 3 && end > 0 && IsContinuationByte(text[end]); ++back)
        --end;
    return text.substr(0, end);
}

std::string ShownText(std::string_view text) {
    const std::string_view kept = Utf8Prefix(text, kLongestShownText);
    return std::string(kept) + std::string(kept.size() < text.size() ? kUtf8Ellipsis : std::string_view());
}
