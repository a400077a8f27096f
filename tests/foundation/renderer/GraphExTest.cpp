// GraphEx's start-up: the optional libraries (all or none of a group), GDI+,
// the queries and forwarders, the interface fonts and the small services.
#include "foundation/renderer/GraphEx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "tests/support/CapturedStandardError.h"

namespace graph_ex_test {

namespace {

// Starts GraphEx for one test and stops it again.
class GraphEx : public testing::Test {
protected:
    // The libraries are already loaded when a test body starts, so a test that hides a library
    // first uses plain TEST and calls GraphEx_Init() itself.
    void SetUp() override { GraphEx_Init(); }
    void TearDown() override { GraphEx_Exit(); }
};

// Messages a window of a test class received.
std::vector<std::pair<UINT, WPARAM>> g_received;

// Appends to g_received in order of arrival, whichever window the message was for, and still gives
// each message its default handling. The lParam is not kept.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Creating a window sends many system messages, which lie below WM_USER (0x400) and are left
    // out. Control messages such as LVM_SETEXTENDEDLISTVIEWSTYLE (0x1036) lie above it and are
    // kept.
    if (message >= WM_USER)
        g_received.push_back({message, wParam});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The result of RegisterClassW is not looked at: when a loop asks for the same class name again,
// the second registration fails and the window is made from the class already there. The caller
// destroys the window, which is never shown because WS_VISIBLE is not set.
HWND MakeWindowOfClass(const wchar_t* className, DWORD exStyle = 0) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &RecordingProc;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(exStyle, className, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(GraphEx, InitLoadsEveryGroupTheLayerOffersAndExitFreesThem) {
    EXPECT_TRUE(GraphEx_IsUxThemeLoaded());
    EXPECT_TRUE(GraphEx_IsThemeActive());
    EXPECT_TRUE(GraphEx_CanUseAdvancedGraphics()) << "GDI+ runs and the display is 32 bits deep";
    EXPECT_TRUE(GraphEx_IsMediaFoundationUsable());
    GraphEx_Exit();
    EXPECT_FALSE(GraphEx_IsMediaFoundationUsable());
    EXPECT_FALSE(GraphEx_IsUxThemeLoaded());
    EXPECT_FALSE(GraphEx_IsThemeActive());
    EXPECT_FALSE(GraphEx_CanUseAdvancedGraphics());
    // Without the loaded function the forwarder returns null, the same value
    // GraphEx_RestoreThreadDpiAwarenessContext() takes as nothing to restore.
    EXPECT_EQ(GraphEx_SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2), nullptr);
    // TearDown calls GraphEx_Exit() again, so starting once more here keeps the calls in pairs.
    GraphEx_Init();
}

// Makes one object through each forwarder and uses several of them together, so that a forwarder
// bound to the wrong function shows up as a failed call or a wrong HRESULT. ASSERT guards the
// pointers that later lines dereference.
TEST_F(GraphEx, MediaFoundationForwardersReachTheMediaLayer) {
    ASSERT_TRUE(GraphEx_IsMediaFoundationUsable());
    IMFAttributes* attributes = nullptr;
    ASSERT_EQ(GraphEx_MFCreateAttributes(&attributes, 1), S_OK);
    EXPECT_EQ(attributes->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, 1), S_OK);
    IMFSourceReader* reader = nullptr;
    // The specific error for a missing folder can only come from the media layer itself, so it
    // shows that the call went through and that its HRESULT came back unchanged.
    EXPECT_EQ(GraphEx_MFCreateSourceReaderFromURL(L"/no/such/video.mkv", attributes, &reader),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    attributes->Release();
    IMFMediaType* type = nullptr;
    ASSERT_EQ(GraphEx_MFCreateMediaType(&type), S_OK);
    type->Release();
    IMFTopology* topology = nullptr;
    ASSERT_EQ(GraphEx_MFCreateTopology(&topology), S_OK);
    IMFTopologyNode* node = nullptr;
    ASSERT_EQ(GraphEx_MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, &node), S_OK);
    IMFActivate* renderer = nullptr;
    ASSERT_EQ(GraphEx_MFCreateVideoRendererActivate(nullptr, &renderer), S_OK);
    EXPECT_EQ(node->SetObject(renderer), S_OK);
    EXPECT_EQ(topology->AddNode(node), S_OK);
    IMFSourceResolver* resolver = nullptr;
    ASSERT_EQ(GraphEx_MFCreateSourceResolver(&resolver), S_OK);
    IMFMediaSession* session = nullptr;
    ASSERT_EQ(GraphEx_MFCreateMediaSession(nullptr, &session), S_OK);
    IMFRateControl* rate = nullptr;
    // The same query is put to two objects: the session offers the rate control service, the
    // source resolver does not. Getting both answers shows that the object and the service id are
    // passed on.
    EXPECT_EQ(GraphEx_MFGetService(session, MF_RATE_CONTROL_SERVICE, IID_IMFRateControl, reinterpret_cast<void**>(&rate)),
              S_OK);
    IMFRateControl* none = nullptr;
    EXPECT_EQ(GraphEx_MFGetService(resolver, MF_RATE_CONTROL_SERVICE, IID_IMFRateControl, reinterpret_cast<void**>(&none)),
              MF_E_UNSUPPORTED_SERVICE);
    // The failed query handed out no reference, so "none" is not in the list. The session is left
    // for last because it has to be shut down before its final release.
    for (IUnknown* done : std::initializer_list<IUnknown*>{rate, resolver, renderer, node, topology})
        done->Release();
    session->Shutdown();
    session->Release();
}

// Each row hides one function or one whole library, starts GraphEx and checks all groups, those
// that must fail as well as those that must not be touched.
TEST(GraphExGroups, AMissingFunctionOrLibraryLeavesItsWholeGroupOut) {
    struct Case {
        const char* library;
        const char* function;  // null: the whole library
        bool uxThemeLoaded, themeActive, user32Loaded;
        // The rows that do not concern Media Foundation leave this out and get true; the last
        // three set it to false.
        bool mediaFoundationUsable = true;
    };
    // The groups depend on each other in one direction. Losing uxtheme.dll also makes the theme
    // inactive, while losing dwmapi.dll leaves uxtheme loaded and only the active state false. Any
    // one of mf.dll, mfreadwrite.dll and mfplat.dll is enough to make Media Foundation unusable.
    const Case cases[] = {
        {"uxtheme.dll", "GetThemeBackgroundContentRect", false, false, true},
        {"uxtheme.dll", nullptr, false, false, true},
        {"dwmapi.dll", "DwmIsCompositionEnabled", true, false, true},
        {"user32.dll", "SetThreadDpiAwarenessContext", true, true, false},
        {"mf.dll", "MFCreateVideoRendererActivate", true, true, true, false},
        {"mfreadwrite.dll", nullptr, true, true, true, false},
        {"mfplat.dll", "MFCreateSourceResolver", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + (c.function ? c.function : "(library)"));
        // Has to stand before GraphEx_Init(), which looks the functions up. It lives to the end of
        // the loop body, past GraphEx_Exit(), so the next row starts with this export visible
        // again.
        platform::testing::HiddenSystemExport hidden(c.library, c.function);
        GraphEx_Init();
        EXPECT_EQ(GraphEx_IsUxThemeLoaded(), c.uxThemeLoaded);
        EXPECT_EQ(GraphEx_IsThemeActive(), c.themeActive);
        EXPECT_EQ(GraphEx_IsMediaFoundationUsable(), c.mediaFoundationUsable);
        // Without the user32 group neither the DPI scope nor the transparency works.
        HWND window = MakeWindowOfClass(L"GraphExLayered", WS_EX_LAYERED);
        // The window is made with WS_EX_LAYERED because the system call fails on any other window;
        // a false result can then only mean that the user32 group is out.
        EXPECT_EQ(GraphEx_SetLayeredWindowAttributes(window, 0, 128, LWA_ALPHA), c.user32Loaded);
        const DPI_AWARENESS_CONTEXT previous =
            GraphEx_SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        EXPECT_EQ(previous != nullptr, c.user32Loaded);
        // In the user32 row "previous" is null and this call must change nothing; in the other
        // rows it takes the thread back from per-monitor awareness.
        GraphEx_RestoreThreadDpiAwarenessContext(previous);
        // The system function returns the context that was in force before the call, so setting
        // the unaware context reads the state and leaves it as it was.
        EXPECT_EQ(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE), DPI_AWARENESS_CONTEXT_UNAWARE)
            << "the thread's awareness is as before";
        DestroyWindow(window);
        GraphEx_Exit();
    }
}

TEST_F(GraphEx, DpiScopeEntersAndRestoresTheThreadsAwareness) {
    const DPI_AWARENESS_CONTEXT previous =
        GraphEx_SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    EXPECT_EQ(previous, DPI_AWARENESS_CONTEXT_UNAWARE);
    GraphEx_RestoreThreadDpiAwarenessContext(previous);
    EXPECT_EQ(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE), DPI_AWARENESS_CONTEXT_UNAWARE);
    GraphEx_RestoreThreadDpiAwarenessContext(nullptr);  // a null context is not set back
    EXPECT_EQ(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE), DPI_AWARENESS_CONTEXT_UNAWARE);
}

TEST_F(GraphEx, InterfaceFontsAreTheMessageFontWithUnderlineAndWeight) {
    NONCLIENTMETRICSW metrics{};
    // Windows reads the structure's size from this field and refuses the call when it does not
    // match.
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    const LOGFONTW& ui = GraphEx_GetUILogFont();
    EXPECT_EQ(ui.lfHeight, metrics.lfMessageFont.lfHeight);
    EXPECT_EQ(std::wstring(ui.lfFaceName), std::wstring(metrics.lfMessageFont.lfFaceName));

    struct Case {
        const char* what;
        CFont* font;
        bool underline;
        LONG weight;
    };
    // The plain and underlined fonts keep whatever weight the message font has, while the bold
    // ones have 700 regardless of it.
    const Case cases[] = {
        {"interface", GraphEx_GetUIFont(), false, ui.lfWeight},
        {"underlined", GraphEx_GetUnderlineFont(), true, ui.lfWeight},
        {"bold", GraphEx_GetBoldFont(), false, 700},
        {"bold underlined", GraphEx_GetBoldUnderlineFont(), true, 700},
    };
    for (const Case& c : cases) {
        LOGFONTW font{};
        // Reads the description back from the created GDI font, so the check covers the font
        // object and not just the values it was meant to be made from.
        ASSERT_TRUE(c.font->GetLogFont(&font)) << c.what;
        EXPECT_EQ(font.lfHeight, ui.lfHeight) << c.what;
        EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(ui.lfFaceName)) << c.what;
        EXPECT_EQ(font.lfUnderline != 0, c.underline) << c.what;
        EXPECT_EQ(font.lfWeight, c.weight) << c.what;
    }
}

TEST_F(GraphEx, FontMetricsAreThoseOfTheInterfaceFontOnTheDisplay) {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    EXPECT_GT(metrics.tmHeight, 0);
    EXPECT_GT(metrics.tmAscent, 0);
    EXPECT_LE(metrics.tmAscent, metrics.tmHeight);
    EXPECT_GE(metrics.tmInternalLeading, 0);
    // The same font measured on a memory context of the screen.
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CFont* previous = memory.SelectObject(GraphEx_GetUIFont());
    TEXTMETRICW expected{};
    memory.GetTextMetrics(&expected);
    // The context must not go away with the font still selected, since the font belongs to GraphEx
    // and is used further.
    memory.SelectObject(previous);
    EXPECT_EQ(metrics.tmHeight, expected.tmHeight);
    EXPECT_EQ(metrics.tmAscent, expected.tmAscent);
    EXPECT_EQ(metrics.tmInternalLeading, expected.tmInternalLeading);
    // A negative LOGFONT height is the character height: the cell is that plus the leading.
    const LONG characterHeight = -GraphEx_GetUILogFont().lfHeight;
    // A positive lfHeight would mean the cell height, for which the sum does not hold, so the
    // check is left out then. With lfHeight -12 and a leading of 3, the cell is 15 high and 15 - 3
    // gives 12.
    if (characterHeight > 0) {
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, characterHeight);
    }
}

TEST_F(GraphEx, ScaleByDpiUsesTheScreensHorizontalDpi) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    ASSERT_GT(dpi, 0);
    // MulDiv rounds to the nearest whole number, halves away from zero: at 120 dpi, 10 becomes
    // 12.5 and so 13, and -7 becomes -8.75 and so -9. At 96 dpi values stay as they are.
    for (int value : {0, 10, -7, 1000})
        EXPECT_EQ(GraphEx_ScaleByDpi(value), MulDiv(value, dpi, 96)) << value;
}

TEST_F(GraphEx, EncoderIsFoundByItsExactMimeType) {
    struct Case {
        const wchar_t* mime;
        bool found;
    };
    // The rows that must fail are a different case, a mere beginning of a valid type and an empty
    // string, so neither a case-blind nor a prefix comparison would pass.
    for (const Case& c : {Case{L"image/png", true}, Case{L"image/jpeg", true}, Case{L"image/bmp", true},
                          Case{L"image/PNG", false}, Case{L"image/pn", false}, Case{L"", false}}) {
        CLSID clsid{};
        EXPECT_EQ(GraphEx_GetEncoderClsid(c.mime, &clsid), c.found);
    }
    // Finding an encoder is not enough: a lookup that gave the same one for every type would pass
    // the loop above but not this comparison.
    CLSID png{}, jpeg{};
    GraphEx_GetEncoderClsid(L"image/png", &png);
    GraphEx_GetEncoderClsid(L"image/jpeg", &jpeg);
    EXPECT_NE(std::memcmp(&png, &jpeg, sizeof(CLSID)), 0);
}

TEST_F(GraphEx, ExplorerThemeTurnsOnDoubleBufferingOfListAndTreeViews) {
    struct Case {
        const wchar_t* className;
        UINT message;
        WPARAM mask;
        UINT readBack;  // the control's own message that answers its extended style; 0: a recording window
    };
    const Case cases[] = {
        {L"SysListView32", LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVM_GETEXTENDEDLISTVIEWSTYLE},
        {L"SysTreeView32", TVM_SETEXTENDEDSTYLE, TVS_EX_DOUBLEBUFFER, TVM_GETEXTENDEDSTYLE},
        {L"Button", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // List and tree views are real controls that can be asked for their style afterwards. The
        // button row has no such message and gets a window with RecordingProc instead.
        HWND window = c.readBack ? CreateWindowExW(0, c.className, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                                   nullptr, nullptr)
                                 : MakeWindowOfClass(c.className);
        ASSERT_NE(window, nullptr);
        // Drops what earlier windows or the creation of this one left behind, so that only
        // messages sent by GraphEx_SetExplorerTheme() are compared.
        g_received.clear();
        EXPECT_TRUE(GraphEx_SetExplorerTheme(window));
        if (c.readBack) {
            // Only the double-buffer bit has to be set; other extended style bits may be there
            // too.
            EXPECT_EQ(static_cast<WPARAM>(SendMessageW(window, c.readBack, 0, 0)) & c.mask, c.mask);
        } else {
            std::vector<std::pair<UINT, WPARAM>> expected;
            // A message of 0 leaves the expected list empty: a window that is neither list nor
            // tree view must get no message from WM_USER upwards, though the call still succeeds.
            if (c.message)
                expected.push_back({c.message, c.mask});
            EXPECT_EQ(g_received, expected);
        }
        DestroyWindow(window);
    }
}

TEST(GraphExGroups, ExplorerThemeNeedsTheThemedLook) {
    // Without dwmapi.dll the uxtheme functions are there but the theme does not count as active.
    // The call must then report false and leave the list view's style alone.
    platform::testing::HiddenSystemExport hidden("dwmapi.dll");
    GraphEx_Init();
    HWND window = CreateWindowExW(0, L"SysListView32", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(GraphEx_SetExplorerTheme(window));
    EXPECT_EQ(SendMessageW(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_DOUBLEBUFFER, 0);
    DestroyWindow(window);
    GraphEx_Exit();
}

TEST(GraphExLog, InitLogsEachLibraryAndMediaFoundation) {
    CRegistryProfile profile;
    profile.SetApplicationName(L"Orvalen");
    profile.SetRegistryKey(L"Vantreol");
    // The switch has to be in the profile before LoadLogSettings() reads it, and both before
    // GraphEx_Init(), whose messages are wanted.
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogInitEvents", 1));
    LoadLogSettings(profile);
    ::setenv("ORVALEN_DEBUG_OUTPUT", "1", 1);
    std::string text;
    {
        platform::testing::HiddenSystemExport hidden("dwmapi.dll");
        CapturedStandardError debugger;
        GraphEx_Init();
        // Copied into the outer string while the capture still exists, because the text is
        // searched after the block has ended.
        text = debugger.Text();
    }
    ::unsetenv("ORVALEN_DEBUG_OUTPUT");
    GraphEx_Exit();
    const char* expected[] = {
        "GraphEx_Init() - msimg32.dll geladen",        "GraphEx_Init() - uxtheme.dll geladen",
        "GraphEx_Init() - dwmapi.dll nicht gefunden",  "GraphEx_Init() - user32.dll geladen",
        "GraphEx_Init() - mf.dll geladen",             "GraphEx_Init() - mfreadwrite.dll geladen",
        "GraphEx_Init() - mfplat.dll geladen",         "GraphEx_Init() - Media Foundation verwendbar",
    };
    // Each search starts where the last match was found, which checks the order as well as the
    // presence. A missing line leaves the position unchanged, so the lines after it are still
    // checked and reported on their own.
    std::size_t at = 0;
    for (const char* line : expected) {
        const std::size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order, in:\n" << text;
        if (found != std::string::npos)
            at = found;
    }
}

}  // namespace

}  // namespace graph_ex_test
