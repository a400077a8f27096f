// The about window driven through its messages: zones after the first paint,
// its picture with alpha, clicks, its modal loop's ends; the licence-terms
// dialog's navigation; and the main frame's help commands.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CAboutDlg.h"
#include "app/CLicenseTermsDlg.h"
#include "app/CMainFrame.h"
#include "foundation/PathHelpers.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdi/dwmapi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/shell/shellapi.h"
#include "platform/tests/shell/PrivateDesktop.h"
#include "platform/controls/richtextview.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"

namespace about_box_test {
namespace {

// Runs a body inside the about window's own loop, once it is painted.
std::function<void()> g_body;

// Window procedure of both test windows. It takes the body out of g_body before calling it, so
// another WM_USER that arrives while the body pumps messages finds nothing to run a second time.
LRESULT CALLBACK BodyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER && g_body) {
        auto body = std::move(g_body);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
        // the test for g_body above relies on that.
        g_body = nullptr;
        body();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW cls{};
        cls.lpfnWndProc = BodyProc;
        cls.lpszClassName = L"AboutBoxTestBody";
        RegisterClassW(&cls);
        m_body = CreateWindowExW(0, L"AboutBoxTestBody", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        m_parent = CreateWindowExW(0, L"AboutBoxTestBody", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
        // Every request is recorded before it is answered, with IDOK unless the test has set
        // m_answer. The lambda holds this, so TearDown has to put the former answerer back before
        // the fixture goes.
        m_previousAnswerer = platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            m_boxes.push_back(request);
            return m_answer ? m_answer(request) : IDOK;
        });
        m_desktop.FakeProgram("xdg-open");
    }
    void TearDown() override {
        platform::SetMessageBoxAnswerer(m_previousAnswerer);
        // A body that was not run holds references to its test's locals; dropping it keeps it from
        // running in a later test.
        g_body = nullptr;
        DestroyWindow(m_parent);
        DestroyWindow(m_body);
    }

    // Runs the about window with body inside its loop; the body must end it.
    void Run(CAboutDlg& about, std::function<void()> body) {
        g_body = std::move(body);
        // Posted, not sent: the message waits in the queue until the loop inside RunModal
        // dispatches it. Sending it would run the body here, before the about window exists.
        PostMessageW(m_body, WM_USER, 0, 0);
        CWnd parent;
        parent.Attach(m_parent);
        about.RunModal(&parent);
        // Gives the window back to the fixture. A CWnd destroyed while still attached would
        // destroy m_parent with it, which the next line and TearDown still use.
        parent.Detach();
        // The modal loop disables its parent; whichever way the body ended the loop, the parent
        // must accept input again.
        EXPECT_TRUE(IsWindowEnabled(m_parent));
    }

    static LPARAM At(CPoint p) { return MAKELPARAM(p.x, p.y); }
    // Sends a whole click in client coordinates. The move before the press lets the window learn
    // which zone is under the pointer, and the move before the release does the same for a click
    // that ends elsewhere.
    static void Click(CAboutDlg& about, CPoint down, CPoint up) {
        about.SendMessage(WM_MOUSEMOVE, 0, At(down));
        about.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(down));
        about.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(up));
        about.SendMessage(WM_LBUTTONUP, 0, At(up));
    }
    // What xdg-open got, waiting a little for the started script.
    std::optional<std::vector<std::string>> Opened() {
        // Polls up to 200 times with 10 ms between, so about two seconds, and stops as soon as the
        // arguments are recorded.
        for (int i = 0; i < 200 && !m_desktop.RecordedArguments("xdg-open"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto opened = m_desktop.RecordedArguments("xdg-open");
        // Removes the record so that a later call cannot take this launch for a new one.
        std::filesystem::remove(m_desktop.Path("xdg-open.args"));
        return opened;
    }

    // Runs the licence terms modally: look sees the dialog once it shows,
    // then Close (result 8) ends it.
    void RunLicenceTerms(CLicenseTermsDlg& terms, const std::function<void(HWND dialog)>& look) {
        bool driven = false;
        // A request that carries a dialog window announces the shown dialog: look examines it
        // while it is still open, and the answer 8 then ends it. Requests without one are plain
        // boxes and get IDOK.
        m_answer = [&](const platform::MessageBoxRequest& request) -> int {
            if (!request.dialog)
                return IDOK;
            driven = true;
            look(request.dialog);
            return 8;
        };
        EXPECT_EQ(terms.DoModal(), 8);
        // Without this check, a dialog that returned 8 without being shown would pass, although
        // none of the expectations in look had run.
        EXPECT_TRUE(driven);
    }

    PrivateDesktop m_desktop;
    HWND m_body = nullptr;
    HWND m_parent = nullptr;
    std::vector<platform::MessageBoxRequest> m_boxes;
    std::function<int(const platform::MessageBoxRequest&)> m_answer;
    platform::MessageBoxAnswerer m_previousAnswerer;
};

TEST(AboutLayout, NotesSplitAndSizesFollowTheDpi) {
    const std::array<CSize, 5> pictures{CSize(329, 269), CSize(595, 226), CSize(528, 96), CSize(200, 32),
                                        CSize(374, 42)};
    // At 144 dots per inch each length grows by 1.5: a content of 500 x 430 becomes 750 x 645, and
    // a margin of 20 becomes 30 on each side, giving 810 x 705. The source cell is in picture
    // pixels and stays unscaled: 42 is the last picture's height, 34 an eleventh of its width of
    // 374.
    const auto layout = CAboutDlg::MakeLayout([](int v) { return MulDiv(v, 144, 96); }, pictures, 0);
    EXPECT_EQ(layout.content, CSize(750, 645));
    EXPECT_EQ(layout.window, CSize(810, 705));
    EXPECT_EQ(layout.sourceCell, CSize(34, 42));
    EXPECT_EQ(layout.drawnCell, CSize(26, 32));  // 17 and 21 scaled, rounded

    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    // The line height is measured, not written as a number, so the expected heights hold for
    // whatever interface font is in use.
    const int line = metrics.tmHeight;
    // The height is one line more than the note has: a, b and c are three lines and give 4, a and
    // b give 3. A first line with nothing after it counts as no note at all, so title and text are
    // empty and the height is 0.
    struct Case {
        const wchar_t* note;
        const wchar_t* title;
        const wchar_t* text;
        int lines;  // of the note's height
    } cases[] = {
        {L"a\nb\nc", L"a", L"b\nc", 4},
        {L"a\nb\nc\n", L"a", L"b\nc\n", 4},  // a final line break is not counted
        {L"a\nb", L"a", L"b", 3},
        {L"a\n", L"", L"", 0},
        {L"", L"", L"", 0},
    };
    for (const Case& c : cases) {
        CAboutDlg about(c.note);
        EXPECT_EQ(about.GetNoteTitle(), c.title) << c.note;
        EXPECT_EQ(about.GetNoteText(), c.text) << c.note;
        EXPECT_EQ(about.GetNoteHeight(), c.lines * line) << c.note;
        // The note lengthens the content below its fixed 430 units, which are scaled by the
        // current dpi here, not by the 144 used above.
        EXPECT_EQ(about.GetLayout().content.cy, GraphEx_ScaleByDpi(430) + c.lines * line) << c.note;
    }
}

// Follows one window through its states, and the order matters: the pixels and caption hits are
// read before the pointer touches a link, then the close button is hovered, pressed and finally
// released, which ends the loop.
TEST_F(AboutBox, ZonesPictureAndHitTestsAfterTheFirstPaint) {
    CAboutDlg about;
    const auto& l = about.GetLayout();
    Run(about, [&] {
        HWND w = about.GetSafeHwnd();
        ASSERT_TRUE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED);
        ASSERT_FALSE(IsWindowEnabled(m_parent));
        CRect window;
        about.GetWindowRect(&window);
        EXPECT_EQ(window.Size(), l.window);

        // The close button: left and top edges inside, right and bottom outside.
        const CRect close = about.GetZoneRect(CAboutDlg::kClose);
        // An empty rectangle would make the edge checks below meaningless, so the body stops here
        // if painting has not set the zone.
        ASSERT_FALSE(close.IsRectEmpty());
        EXPECT_EQ(about.HitTestLink(close.TopLeft()), CAboutDlg::kClose);
        // The rectangle is half open: right - 1 and bottom - 1 are the last pixels inside, while
        // right and bottom already lie outside.
        EXPECT_EQ(about.HitTestLink(CPoint(close.right - 1, close.bottom - 1)), CAboutDlg::kClose);
        EXPECT_NE(about.HitTestLink(CPoint(close.right, close.top)), CAboutDlg::kClose);
        EXPECT_NE(about.HitTestLink(CPoint(close.left, close.bottom)), CAboutDlg::kClose);
        for (int zone = CAboutDlg::kLicense; zone <= CAboutDlg::kWeb; ++zone) {
            const CRect r = about.GetZoneRect(zone);
            ASSERT_FALSE(r.IsRectEmpty()) << zone;
            EXPECT_EQ(about.HitTestLink(r.CenterPoint()), zone);
        }

        // The picture: transparent corners, the shadow rising towards the
        // orange content, white digits and texts at full alpha.
        auto argb = [&](int x, int y) { return platform::GetWindowPixelArgb(w, x, y); };
        EXPECT_EQ(argb(0, 0) >> 24, 0u);
        EXPECT_EQ(argb(l.window.cx - 1, l.window.cy - 1) >> 24, 0u);
        const int middle = l.window.cy / 2;
        unsigned previous = 0;
        // Walks from the window's left edge to the content at half height. The alpha may stay
        // level but must not fall, and the last shadow pixel must be translucent, neither 0 nor
        // 255.
        for (int x = 0; x < l.margin; ++x) {
            EXPECT_GE(argb(x, middle) >> 24, previous) << x;
            previous = argb(x, middle) >> 24;
        }
        EXPECT_GT(previous, 0u);
        EXPECT_LT(previous, 255u);
        // A spot three pixels in from the content's right edge and a third of the way down, where
        // the plain background shows; it serves again below as the place to drag the window by.
        const CPoint orange(l.margin + l.content.cx - 3, l.margin + l.content.cy / 3);
        EXPECT_EQ(argb(orange.x, orange.y), 0xFFFE7A00u);
        // Counts opaque pixels whose red, green and blue are each at least F0, since the mask
        // compares just the upper four bits: FFF4F4F4 counts, FFEFFFFF does not. This lets nearly
        // white, smoothed edges count too.
        auto whiteIn = [&](const CRect& r) {
            int white = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    white += (argb(x, y) >> 24) == 0xFF && (argb(x, y) & 0xF0F0F0) == 0xF0F0F0;
            return white;
        };
        // The strip of digits starts 130 units, scaled, below the content's top and is one drawn
        // digit high. The low limits ask that white was drawn there, not for an exact glyph shape.
        const int digitsTop = l.margin + GraphEx_ScaleByDpi(130);
        EXPECT_GT(whiteIn(CRect(l.margin, digitsTop, l.window.cx - l.margin, digitsTop + l.drawnCell.cy)), 20);
        EXPECT_GT(whiteIn(about.GetZoneRect(CAboutDlg::kLicense)), 5);
        EXPECT_GT(whiteIn(about.GetZoneRect(CAboutDlg::kWeb)), 5);

        // Caption on the shadow and the orange area, client on a link.
        CPoint shadow(window.left + 2, window.top + middle), onOrange(window.left + orange.x, window.top + orange.y);
        // WM_NCHITTEST carries screen coordinates, unlike the mouse messages sent elsewhere in
        // this test, so both points have the window's origin added.
        EXPECT_EQ(about.SendMessage(WM_NCHITTEST, 0, At(shadow)), HTCAPTION);
        EXPECT_EQ(about.SendMessage(WM_NCHITTEST, 0, At(onOrange)), HTCAPTION);
        // A press there hands the window manager a move of the window, not a resize.
        std::vector<std::pair<bool, UINT>> drags;
        platform::SetWindowDragObserver([&](HWND hwnd, bool move, UINT side) {
            if (hwnd == w)
                drags.emplace_back(move, side);
        });
        platform::SimulateMouseButton(platform::MouseButton::Left, true, onOrange);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, onOrange);
        // Dispatches the queued messages while the observer is still set. BodyProc has already
        // emptied g_body, so this cannot start the body again.
        for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageW(&msg);
        platform::SetWindowDragObserver(nullptr);
        EXPECT_EQ(drags, (std::vector<std::pair<bool, UINT>>{{true, 0u}}));
        about.SendMessage(WM_MOUSEMOVE, 0, At(about.GetZoneRect(CAboutDlg::kWeb).CenterPoint()));
        // The same orange point answered HTCAPTION before. With the pointer on a link the window
        // holds the capture and answers HTCLIENT, so the result depends on the last mouse move as
        // well as on the point.
        EXPECT_EQ(about.SendMessage(WM_NCHITTEST, 0, At(onOrange)), HTCLIENT);
        EXPECT_EQ(GetCapture(), w);

        // The hovered close button, then pressed.
        about.SendMessage(WM_MOUSEMOVE, 0, At(close.TopLeft()));
        EXPECT_EQ(argb(close.left, close.top), 0xFFE80F22u);
        about.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(close.TopLeft()));
        EXPECT_EQ(argb(close.left, close.top), 0xFFF1707Au);
        // Saved while the button is still pressed: reading the file back shows that both the
        // transparent corner and the pressed colour survive in it. button starts at 0, so a pixel
        // that was not read cannot pass for that colour.
        const std::wstring png = (m_desktop.Root() / "about.png").wstring();
        ASSERT_TRUE(platform::SaveWindowPicture(w, png));
        Gdiplus::GpBitmap* saved = nullptr;
        ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromFile(png.c_str(), &saved), Gdiplus::Ok);
        Gdiplus::ARGB corner = 1, button = 0;
        Gdiplus::DllExports::GdipBitmapGetPixel(saved, 0, 0, &corner);
        Gdiplus::DllExports::GdipBitmapGetPixel(saved, close.left, close.top, &button);
        Gdiplus::DllExports::GdipDisposeImage(saved);
        EXPECT_EQ(corner >> 24, 0u);
        EXPECT_EQ(button, 0xFFF1707Au);
        about.SendMessage(WM_LBUTTONUP, 0, At(close.TopLeft()));  // closes
    });
    EXPECT_TRUE(m_boxes.empty());
}

// Without a compositor the shadow's translucency would reach the screen as
// black: the window is shaped to its orange face; with one it is whole.
TEST_F(AboutBox, WithoutACompositorTheWindowIsItsFaceAlone) {
    for (const bool composes : {false, true}) {
        SCOPED_TRACE(composes ? "composed" : "no compositor");
        platform::SetDesktopCompositionForTesting(composes);
        CAboutDlg about;
        const auto& l = about.GetLayout();
        Run(about, [&] {
            CRect window;
            about.GetWindowRect(&window);
            // Half a margin in lies on the shadow, two pixels past the margin on the face. The
            // face must be hit in both rounds, the shadow just when the desktop is composed.
            const CPoint onShadow(window.left + l.margin / 2, window.top + l.window.cy / 2);
            const CPoint onFace(window.left + l.margin + 2, window.top + l.window.cy / 2);
            EXPECT_EQ(WindowFromPoint(onFace), about.GetSafeHwnd());
            EXPECT_EQ(WindowFromPoint(onShadow) == about.GetSafeHwnd(), composes) << "the shadow is part of it";
            about.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        });
    }
    // The setting belongs to the platform layer, not to this window, so it is taken back for the
    // tests that follow.
    platform::SetDesktopCompositionForTesting(std::nullopt);
}

// A link acts when press and release fall on the same zone: License to Notice does nothing,
// Support to Support opens the address.
TEST_F(AboutBox, ClicksActOnlyWhereTheyWereBegun) {
    CAboutDlg about;
    Run(about, [&] {
        // Pressed on one link, released on another: nothing opens.
        Click(about, about.GetZoneRect(CAboutDlg::kLicense).CenterPoint(),
              about.GetZoneRect(CAboutDlg::kNotice).CenterPoint());
        EXPECT_TRUE(m_boxes.empty());
        // The support address goes to the shell as a mail address.
        Click(about, about.GetZoneRect(CAboutDlg::kSupport).CenterPoint(),
              about.GetZoneRect(CAboutDlg::kSupport).CenterPoint());
        about.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    });
    // The script runs as a process of its own and may finish after the loop has ended, hence the
    // wait inside Opened. The address arrives as a single argument with mailto: in front.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"mailto:support@orvalen.example.org"}));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(AboutBox, TheLoopEndsByEscapeCloseOrQuit) {
    // Escape, a click on the close button, WM_CLOSE and a quit message. The quit must stay at
    // index 3, which the check below counts on.
    const std::vector<std::function<void(CAboutDlg&)>> ends = {
        [](CAboutDlg& about) { about.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); },
        [](CAboutDlg& about) {
            const CPoint at = about.GetZoneRect(CAboutDlg::kClose).TopLeft();
            Click(about, at, at);
        },
        [](CAboutDlg& about) { about.SendMessage(WM_CLOSE); },
        [](CAboutDlg&) { PostQuitMessage(7); },
    };
    for (std::size_t i = 0; i < ends.size(); ++i) {
        CAboutDlg about;
        Run(about, [&] { ends[i](about); });
        MSG msg{};
        // Looks for WM_QUIT alone and removes it; left in the queue, it would end the next message
        // loop at once.
        const bool quit = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_EQ(quit, i == 3) << i;  // the quit is posted again for the outer loop
        if (quit)
            EXPECT_EQ(msg.wParam, 7u);
    }
}

TEST_F(AboutBox, LicenceTermsFilterNavigationAndCloseWithEight) {
    struct Case {
        const wchar_t* url;
        bool stays;
    } cases[] = {
        {L"http:///", true},           {L"res://orvalen/455", true}, {L"#grant", true},
        {L"http://example.org/", false}, {L"https://example.org", false}, {L"file:///etc/passwd", false},
        {L"mailto:a@b.c", false},      {L"javascript:x", false},     {L"http://", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLicenseTermsDlg::CDHtmlDialogEx::StaysInView(c.url), c.stays) << c.url;

    CLicenseTermsDlg terms(L"License Agreement", IDR_HTML_LICENSE);
    RunLicenceTerms(terms, [&](HWND dialog) {
        wchar_t caption[64] = L"";
        GetWindowTextW(dialog, caption, 64);
        EXPECT_STREQ(caption, L"License Agreement");
        auto& view = terms.GetView();
        HWND rich = view.GetViewHwnd();
        EXPECT_EQ(GetFocus(), rich);
        EXPECT_FALSE(GetWindowLongPtrW(rich, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        const CString page = view.GetCurrentUrl();
        EXPECT_EQ(page.Right(4), L"/455");
        auto click = [&](const wchar_t* href) {
            RECT r{};
            // The view fills r with the link's rectangle; its centre is then clicked in the view's
            // own client coordinates. An unknown link fails here and names its address.
            EXPECT_TRUE(SendMessageW(rich, RTVM_FINDLINK, reinterpret_cast<WPARAM>(href), reinterpret_cast<LPARAM>(&r)))
                << href;
            const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            SendMessageW(rich, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(rich, WM_LBUTTONUP, 0, at);
        };
        // An anchor scrolls within the page.
        EXPECT_EQ(GetScrollPos(rich, SB_VERT), 0);
        click(L"#warranty");
        EXPECT_GT(GetScrollPos(rich, SB_VERT), 0);
        // Back to the top, so that the next click starts from the same position as the first.
        SendMessageW(rich, WM_VSCROLL, SB_TOP, 0);
        // A web address goes to the browser; the page stays.
        click(L"https://orvalen.example.org/");
        EXPECT_EQ(view.GetCurrentUrl(), page);
        // The right button does nothing.
        EXPECT_EQ(SendMessageW(rich, WM_RBUTTONUP, 0, MAKELPARAM(5, 5)), 0);
    });
    // Just the web address reached xdg-open; the anchor clicked before it was handled inside the
    // page.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://orvalen.example.org/"}));
}

// The licence terms' template is wider than the offscreen screen in the
// interface font, as it is taller and wider than a 1280 x 800 screen at 144
// dots per inch: the dialog starts on the work area whole, and cannot be made
// smaller than that, with the page above the Close button inside it.
TEST_F(AboutBox, LicenceTermsLargerThanTheWorkAreaShowThePageAndTheCloseButton) {
    CLicenseTermsDlg terms(L"License Agreement", IDR_HTML_LICENSE);
    RunLicenceTerms(terms, [&](HWND dialog) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        EXPECT_TRUE(GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor));
        const RECT work = monitor.rcWork;
        // MapDialogRect turns dialog units into pixels by the dialog's font: a quarter of the
        // average character width across, an eighth of its height down. With characters 8 pixels
        // wide, 601 units make 1202 pixels.
        RECT laidOut{0, 0, 601, 350};  // the template's size, dialog units
        MapDialogRect(dialog, &laidOut);
        // The precondition of this test: if the template fitted the screen, the checks below would
        // say nothing about shrinking it.
        EXPECT_GT(laidOut.right, work.right - work.left) << "the template is wider than the work area";

        RECT window{};
        GetWindowRect(dialog, &window);
        EXPECT_TRUE(window.left >= work.left && window.top >= work.top && window.right <= work.right &&
                    window.bottom <= work.bottom)
            << "(" << window.left << "," << window.top << ")-(" << window.right << "," << window.bottom << ")";
        // Starts as zeros, so a dialog that sets no limits fails the next two checks. The smallest
        // size allowed must equal the size it opened with.
        MINMAXINFO limits{};
        SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left);
        EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top);

        auto placeOf = [&](HWND child) {
            RECT r{};
            GetWindowRect(child, &r);
            // A RECT is two points laid end to end, so a count of 2 moves both corners from screen
            // to client coordinates of the dialog.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        RECT client{};
        GetClientRect(dialog, &client);
        // 8 is the Close button's control id as well as the result with which the dialog ends.
        const RECT close = placeOf(GetDlgItem(dialog, 8));
        const RECT page = placeOf(terms.GetView().GetSafeHwnd());
        for (const RECT& r : {close, page})
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ") in " << client.right
                << " x " << client.bottom;
        // The two may touch but not overlap.
        EXPECT_LE(page.bottom, close.top) << "the page ends above the Close button";
        EXPECT_GT(close.right - close.left, 0);
    });
}

TEST_F(AboutBox, HelpPathsAndFirstStepsWithoutItsProgram) {
    const CString help = CMainFrame::GetHelpFilePath();
    // The module's folder followed by ../Help is folded into a plain path: /opt/app/bin would give
    // /opt/app/Help.
    const CString expectedFolder = CanonicalizePath(JoinPath({GetModuleFolder(nullptr), L"../Help"}));
    // 9 is the length of /Marovin_, and 10 below that of _help.html; what stands between them is
    // left open.
    EXPECT_EQ(help.Left(expectedFolder.GetLength() + 9), expectedFolder + L"/Marovin_");
    EXPECT_EQ(help.Right(10), L"_help.html");
    EXPECT_EQ(help.Find(L".."), -1);
    // Spaces become %20 while the slashes stay, and the language goes into the query ahead of the
    // target page.
    EXPECT_EQ(CMainFrame::MakeHelpUrl(L"/opt/My Programs/Help/a b.html", L"en"),
              L"file:///opt/My%20Programs/Help/a%20b.html?language=en&target=other-applications/dovrent.html");

    // F1 without the first-steps program: the error box, nothing else.
    CMainFrame frame;
    // The command counts as handled even though its program is missing; the failure shows as
    // exactly one box with the error icon, which the fixture answers.
    EXPECT_TRUE(frame.OnCmdMsg(ID_FIRST_STEPS, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].type & MB_ICONERROR, 0u);
}

}  // namespace
}  // namespace about_box_test
