/*
 * Supplies what the docking tests share: plain coloured bars with sizes the test sets, a dock
 * context that notes drags instead of carrying them out, a frame set up and torn down around a
 * test, and ways to look at the result. Frames and bars are real windows, so layout reaches the
 * bars through their size functions and clicks arrive as simulated mouse input followed by a
 * message pump. Pictures come either from copying window contents into a memory bitmap or, under
 * an X server, from a screenshot read back through ImageMagick.
 */
#include "platform/tests/docking/DockingFixture.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace docking_test {

BEGIN_MESSAGE_MAP(CTestBar, CControlBar)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CTestBar::Create(CWnd* pParent, UINT nID, LPCTSTR title, DWORD dwStyle) {
    DWORD windowStyle = SplitStyle(WS_CHILD | dwStyle, &m_dwStyle);
    // The window class needs CS_DBLCLKS to receive double clicks. A system colour given as a class
    // brush is its index plus one, because zero means no brush.
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(cls, title, windowStyle, CRect(0, 0, 0, 0), pParent, nID);
}

// Thickness lies across the bar's direction, so stretched it answers (32767, m_thickness) when
// horizontal and (m_thickness, 32767) when vertical.
CSize CTestBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    const int length = bStretch ? 32767 : m_length;
    return bHorz ? CSize(length, m_thickness) : CSize(m_thickness, length);
}

BOOL CTestBar::OnEraseBkgnd(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, m_colour);
    // TRUE reports the background as erased, so the class brush does not paint over m_colour.
    return TRUE;
}

CSize CDynamicBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    m_modes.push_back(dwMode);
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK))
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    // Only a tentative question changes the floating size, and only in one direction: 80 with
    // LM_LENGTHY sets the height, without it the width. A length of -1, LM_MRUWIDTH or LM_COMMIT
    // gets the stored size back unchanged.
    if (nLength >= 0 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)))
        ((dwMode & LM_LENGTHY) ? m_floating.cy : m_floating.cx) = nLength;
    return m_floating;
}

// The base class is not called, so no tracking loop takes the mouse and the test carries on right
// after the click.
BOOL CRecordingDockContext::StartDrag(CPoint pt) {
    drags.push_back(pt);
    return FALSE;
}

BOOL CRecordingDockContext::StartResize(int nHitTest, CPoint pt) {
    resizes.emplace_back(nHitTest, pt);
    return FALSE;
}

CRecordingDockContext* EnableRecordedDocking(CControlBar& bar) {
    auto* context = new CRecordingDockContext(&bar);
    // The recording context must be in place before EnableDocking, which creates an ordinary one
    // only when the bar has none. The bar keeps the new context; callers read its records but must
    // not delete it.
    delete bar.m_pDockContext;
    bar.m_pDockContext = context;
    bar.EnableDocking(CBRS_ALIGN_ANY);
    return context;
}

void DockingFrame::SetUp() {
    frame = MakeFrame();
    ASSERT_TRUE(frame->Create(nullptr, L"Docking", WS_OVERLAPPEDWINDOW, CRect(CPoint(0, 0), FrameSize())));
    // Docking needs the frame's window to exist, since the dock bars are created as its children.
    frame->EnableDocking(CBRS_ALIGN_ANY);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    test::PumpMessages();
}

void DockingFrame::TearDown() {
    if (frame && ::IsWindow(frame->m_hWnd))
        frame->DestroyWindow();
    // A frame window deletes its own object when destroyed, so the pointer is only cleared here.
    frame = nullptr;
    test::PumpMessages();
}

CDockBar* DockingFrame::Side(UINT id) const { return DYNAMIC_DOWNCAST(CDockBar, frame->GetControlBar(id)); }

// Writes the dock bar's array as text: '|' for a null row break, '#' and the id for a placeholder,
// otherwise the bar's title. Null, a bar titled A, placeholder 402 and null give "| A #402 |".
std::string DockingFrame::Entries(const CDockBar& dockBar) {
    std::string text;
    for (INT_PTR i = 0; i < dockBar.m_arrBars.GetSize(); ++i) {
        if (!text.empty())
            text += ' ';
        // An entry may be a small number rather than a pointer, so the placeholder test has to
        // come before the cast to a bar.
        void* entry = dockBar.m_arrBars[i];
        if (!entry) {
            text += '|';
        } else if (CDockBar::IsPlaceHolder(entry)) {
            text += '#' + std::to_string(reinterpret_cast<UINT_PTR>(entry));
        } else {
            CString title;
            static_cast<CControlBar*>(entry)->GetWindowText(title);
            for (int c = 0; c < title.GetLength(); ++c)
                text += static_cast<char>(title[c]);
        }
    }
    return text;
}

CRect DockingFrame::PlaceOf(const CWnd& bar) {
    CRect r;
    bar.GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(bar.m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void DockingFrame::Idle() {
    // Sending to descendants leaves out the frame itself, so it gets the message separately.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    test::PumpMessages();
}

// --- The picture -------------------------------------------------------------------

ScreenPicture::ScreenPicture(CWnd& frame) {
    frame.GetWindowRect(&m_area);
    CClientDC screen(nullptr);
    memory.CreateCompatibleDC(&screen);
    m_bitmap.CreateCompatibleBitmap(&screen, m_area.Width(), m_area.Height());
    m_old = memory.SelectObject(&m_bitmap);
    memory.FillSolidRect(0, 0, m_area.Width(), m_area.Height(), RGB(0, 0, 0));
    Compose(frame.m_hWnd, m_area);
    // The frame's floating frames stand over it.
    std::vector<HWND> owned;
    // The walk goes from the top of the z-order down, and inserting at the front reverses it, so
    // that higher windows are copied last and cover lower ones.
    for (HWND top = ::GetWindow(frame.m_hWnd, GW_HWNDFIRST); top; top = ::GetWindow(top, GW_HWNDNEXT))
        if (::GetWindow(top, GW_OWNER) == frame.m_hWnd && ::IsWindowVisible(top))
            owned.insert(owned.begin(), top);
    for (HWND top : owned)
        Compose(top, m_area);
}

// The bitmap has to leave the context before it can be deleted.
ScreenPicture::~ScreenPicture() { memory.SelectObject(m_old); }

// Copies one window, then its children recursively, each cut to what its parent shows; clip is in
// screen coordinates. With the picture and clip starting at x = 100 and a window at 90, copying
// starts at source column 10 and lands in column 0.
void ScreenPicture::Compose(HWND hwnd, const CRect& clip) {
    CRect window;
    ::GetWindowRect(hwnd, &window);
    CRect visible;
    if (!visible.IntersectRect(&window, &clip))
        return;
    CWindowDC source(CWnd::FromHandle(hwnd));
    memory.BitBlt(visible.left - m_area.left, visible.top - m_area.top, visible.Width(), visible.Height(), &source,
                  visible.left - window.left, visible.top - window.top, SRCCOPY);
    // Children stand inside the client area, the bottom one first.
    CRect client;
    ::GetClientRect(hwnd, &client);
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    CRect inside;
    if (!inside.IntersectRect(&client, &visible))
        return;
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child))
            children.insert(children.begin(), child);
    for (HWND child : children)
        Compose(child, inside);
}

COLORREF ScreenPicture::Pixel(POINT screen) const {
    return ::GetPixel(memory.m_hDC, screen.x - m_area.left, screen.y - m_area.top);
}

// One time serves the move, press and release. Successive clicks need times far enough apart not
// to pair into a double click.
void Click(POINT at, DWORD time) {
    platform::SimulateMouseMove(at, time);
    platform::SimulateMouseButton(platform::MouseButton::Left, true, at, time);
    platform::SimulateMouseButton(platform::MouseButton::Left, false, at, time);
    test::PumpMessages();
}

bool UnderX() { return std::getenv("ORVALEN_TEST_UNDER_XVFB") && std::getenv("DISPLAY"); }

void LetItShow() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(UnderX() ? 1500 : 0);
    // Messages are pumped at least once; without X the deadline has already come and the loop ends
    // there.
    do {
        test::PumpMessages();
        if (UnderX())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
}

// Returns an empty path if the capture fails; otherwise the caller removes the file. The process
// id keeps parallel runs apart.
std::filesystem::path Screenshot(const std::string& keepAs) {
    const std::filesystem::path shot =
        std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + keepAs);
    if (std::system(("import -window root '" + shot.string() + "'").c_str()) != 0)
        return {};
    if (const char* keep = std::getenv("ORVALEN_PICTURE_DIR"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / keepAs,
                                   std::filesystem::copy_options::overwrite_existing);
    return shot;
}

void SavePicture(CDC& memory, const std::string& fileName) {
    const char* keepIn = std::getenv("ORVALEN_PICTURE_DIR");
    const std::filesystem::path picture =
        keepIn ? std::filesystem::path(keepIn) / fileName
               : std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + fileName);
    UINT count = 0, size = 0;
    ASSERT_EQ(Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size), Gdiplus::Ok);
    // Sized in bytes, not in codecs, because the strings the entries point to follow them in the
    // same block. The png pointer found below also points into it, so the buffer must outlive the
    // save.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(Gdiplus::DllExports::GdipGetImageEncoders(count, size, codecs), Gdiplus::Ok);
    const CLSID* png = nullptr;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png")
            png = &codecs[i].Clsid;
    ASSERT_NE(png, nullptr);
    Gdiplus::GpBitmap* image = nullptr;
    HBITMAP bitmap = static_cast<HBITMAP>(::GetCurrentObject(memory.m_hDC, OBJ_BITMAP));
    ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image), Gdiplus::Ok);
    EXPECT_EQ(Gdiplus::DllExports::GdipSaveImageToFile(image, picture.wstring().c_str(), png, nullptr), Gdiplus::Ok);
    Gdiplus::DllExports::GdipDisposeImage(image);
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
    if (!keepIn)
        std::filesystem::remove(picture);
}

std::vector<COLORREF> PictureColours(const std::filesystem::path& picture, const std::vector<POINT>& points) {
    // One ImageMagick run: the hex colour of each point, one per line.
    std::string format;
    for (POINT p : points)
        format += "%[hex:p{" + std::to_string(p.x) + "," + std::to_string(p.y) + "}]\\n";
    const std::string probe = "convert '" + picture.string() + "' -format '" + format + "' info:";
    std::vector<COLORREF> colours;
    FILE* pipe = ::popen(probe.c_str(), "r");
    if (!pipe)
        return colours;
    char line[64] = {};
    while (std::fgets(line, sizeof line, pipe)) {
        // The digits run red, green, blue, while a COLORREF keeps red in its lowest byte: D2E1F0
        // becomes RGB(210, 225, 240).
        const unsigned long rgb = std::strtoul(line, nullptr, 16);
        colours.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    ::pclose(pipe);
    // Empty if the pipe could not be opened, so callers should compare the count with their points
    // before indexing.
    return colours;
}

}  // namespace docking_test
