/*
 * Checks how FitTextToWidth shortens a string in place and which width it returns. The renderer
 * measures a fixed 8 pixels per character, so a limit of n * kChar means room for n characters and
 * the expected strings can be counted by hand. Plain text loses characters at the end or at the
 * start, while path mode first shortens the folders and then the file name. Separate tests cover
 * surrogate pairs and a font without height.
 */
#include "foundation/renderer/FitTextToWidth.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/utf8.h"
#include "tests/support/RecordingRenderer.h"

namespace common::renderer {
namespace {

using test::RecordingRenderer;

// The recording renderer's stock font: 8 pixels per character, 16 high.
constexpr int kChar = RecordingRenderer::kNormalFontHeight / 2;

TEST(FitTextToWidthTest, ShortensWithAnEllipsisUntilTheTextFits) {
    struct Case {
        const char* what;
        std::wstring text;
        int maxWidth;
        bool pathMode, cutAtStart;
        std::wstring expected;
    };
    // With room for 20 characters, "/ho..." takes 6 and "/trace.ovtrace" 14, so the file name
    // survives whole. With room for 10, the folders shrink to "/..." and the name has to give way
    // as well. A limit of 0 shows the shortest form that each mode allows.
    const Case cases[] = {
        {"fits: unchanged", L"abc", 3 * kChar, false, false, L"abc"},
        {"one character: never shortened", L"W", 0, false, false, L"W"},
        {"cut at the end", L"abcdefghij", 5 * kChar, false, false, L"ab..."},
        {"cut at the start", L"abcdefghij", 5 * kChar, false, true, L"...ij"},
        {"no room: one character is kept", L"abcdefghij", 0, false, false, L"a..."},
        {"path: the folders go first", L"/home/user/data/trace.ovtrace", 20 * kChar, true, false,
         L"/ho.../trace.ovtrace"},
        {"path cut at the start", L"/home/user/data/trace.ovtrace", 20 * kChar, true, true,
         L"...ata/trace.ovtrace"},
        {"path: then the file name", L"/home/user/data/trace.ovtrace", 10 * kChar, true, false, L"/.../tr..."},
        {"path: never below the separator and one character", L"/home/user/data/trace.ovtrace", 0, true, false,
         L"/.../t..."},
        {"path: the text before the first separator stays", L"data/a/b/c/d/trace.ovtrace", 24 * kChar, true,
         false, L"data/a/.../trace.ovtrace"},
        {"path: the file name is shortened once the folders are gone", L"data/a/b/c/d/trace.ovtrace", 20 * kChar,
         true, false, L"data/.../trace.ov..."},
        {"path with one separator: shortened as text", L"/trace.ovtrace", 5 * kChar, true, false, L"/t..."},
        {"path: a backslash is no separator here", L"a\\b\\c\\d.txt", 5 * kChar, true, false, L"a\\..."},
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        Font* font = renderer.GetStockFont(StockFont::Normal);
        std::wstring text = c.text;
        const int width = FitTextToWidth(text, &renderer, font, c.maxWidth, c.pathMode, c.cutAtStart);
        EXPECT_EQ(platform::WideToUtf8(text), platform::WideToUtf8(c.expected)) << c.what;
        // The returned width belongs to the text as it was left, even when that is over the limit:
        // "W" with a limit of 0 still returns 8.
        EXPECT_EQ(width, static_cast<int>(text.size()) * kChar) << c.what << ": the last measurement";
    }
}

TEST(FitTextToWidthTest, NeverSplitsASurrogatePair) {
    // Ten code units with a pair at 2 and 3 and another at 6 and 7, so cuts from either side come
    // across both.
    const std::wstring original = std::wstring(L"ab") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"cd" + wchar_t(0xD83D) +
                                  wchar_t(0xDE01) + L"ef";
    // A high half needs a low half right after it, and a low half needs a high half right before
    // it. A half at the very end or start of the text counts as unpaired too.
    auto unpaired = [](const std::wstring& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
            const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
            if (high && (i + 1 == text.size() || !(text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)))
                return true;
            if (low && (i == 0 || !(text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)))
                return true;
        }
        return false;
    };
    RecordingRenderer renderer;
    for (bool cutAtStart : {false, true}) {
        // Runs in half-character steps from 0 to 96 pixels. The text measures 80, so the last
        // limits leave it whole.
        for (int maxWidth = 0; maxWidth <= 12 * kChar; maxWidth += kChar / 2) {
            std::wstring text = original;
            FitTextToWidth(text, &renderer, nullptr, maxWidth, false, cutAtStart);
            EXPECT_FALSE(unpaired(text)) << "width " << maxWidth << (cutAtStart ? ", cut at start" : "");
        }
    }
}

TEST(FitTextToWidthTest, TextThatMeasuresNoHeightIsLeftAlone) {
    // Reports the usual widths but a height of 0. The text is 80 wide against a limit of 10, so
    // only the missing height can keep it from being shortened.
    class NoHeight : public RecordingRenderer {
        SizeF GetTextExtent(const wchar_t* text, Font*) override {
            return {static_cast<float>(std::wcslen(text) * 8), 0};
        }
    } renderer;
    std::wstring text = L"abcdefghij";
    EXPECT_EQ(FitTextToWidth(text, &renderer, nullptr, 10, false, false), 80);
    EXPECT_EQ(text, L"abcdefghij");
}

}  // namespace
}  // namespace common::renderer
