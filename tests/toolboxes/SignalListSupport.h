// A document whose signals come from a trace written here (sources 0 to 2,
// "Source 0" to "Source 2"), for the Signals box's tree; and the Signals
// box's list over it in a plain test window that records the list's
// notifications, with input through the window layer's simulated mouse and
// keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/COrvalenDoc.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "services/toolboxes/SignalListCtrlSettings.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/support/PumpMessages.h"
#include "toolboxes/signals/CSignalListCtrl.h"
#include "toolboxes/signals/SignalListCtrlContext.h"

namespace signal_list_test {

// One signal of a test document.
struct SignalSpec {
    std::uint32_t source;
    std::wstring name;
    std::wstring symbol = L"";
    std::wstring group = L"";
};

inline SignalListCtrlSettings Grouping(bool sources, bool groups, const wchar_t* autoSeparator = nullptr) {
    SignalListCtrlSettings settings(sources, groups);
    settings.m_autoGroup = autoSeparator != nullptr;
    if (autoSeparator != nullptr)
        settings.m_autoGroupSeparator = autoSeparator;
    return settings;
}

class SignalDocumentTest : public test::SignalTraceTest {
protected:
    void TearDown() override {
        Reset();
        SignalTraceTest::TearDown();
    }

    // Empties the document and closes the trace, for the next case.
    virtual void Reset() {
        m_document.SetSignalListTree(nullptr);
        m_document.GetSignals().clear();  // the fixture owns the signals
        m_signals.clear();
        m_trace.Close();
    }

    // Writes and opens a trace with these signals and puts them into the
    // document in this order.
    void Make(const std::vector<SignalSpec>& specs) {
        std::vector<std::uint16_t> indexes;
        WriteAndOpen([&](test::TraceFileWriter& writer) {
            std::uint16_t next[3] = {};
            for (std::uint32_t source = 0; source < 3; ++source)
                writer.AddSource(source, L"Source " + std::to_wstring(source));
            for (const SignalSpec& spec : specs) {
                indexes.push_back(next[spec.source]++);
                const std::size_t signal =
                    writer.AddSignal(spec.source, indexes.back(), spec.name, test::kInt32Type, 4);
                EXPECT_EQ(writer.AppendBlock(signal, {0}, test::Int32Samples({1})), DM::StorageResult::Ok);
            }
        });
        for (std::size_t i = 0; i < specs.size(); ++i) {
            DM::Signal* storage = StorageSignal(specs[i].source, indexes[i]);
            storage->SetSymbol(specs[i].symbol.c_str());
            storage->SetGroup(specs[i].group.c_str());
            m_document.GetSignals().push_back(&SignalTraceTest::Make(specs[i].source, indexes[i]));
        }
    }

    std::wstring GroupOf(std::size_t index) { return m_document.GetSignals()[index]->GetGroup(); }

    COrvalenDoc m_document;
};

// Records the codes of the WM_NOTIFY messages it receives.
class RecordingParent : public CWnd {
public:
    std::vector<UINT> codes;

    // The list's own codes only (0xF000 and up).
    std::vector<UINT> OwnCodes() const {
        std::vector<UINT> own;
        for (UINT code : codes)
            if (code >= 0xF000 && code < 0xF100)
                own.push_back(code);
        return own;
    }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        codes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        if (CWnd::OnNotify(wParam, lParam, result))
            return TRUE;
        *result = 0;
        return TRUE;
    }
};

class SignalListTest : public SignalDocumentTest {
protected:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 300;
    static constexpr UINT kListId = 3300;

    void SetUp() override {
        SignalDocumentTest::SetUp();
        GraphEx_Init();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Signals", WS_POPUP | WS_VISIBLE, 100, 100, kWidth, kHeight,
                                    nullptr, nullptr));
        ::SetActiveWindow(parent.m_hWnd);
        ASSERT_TRUE(list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
                                  CRect(0, 0, kWidth, kHeight), &parent, kListId));
        list.SetOptions(CSignalListCtrl::kOptionCheckColumn | CSignalListCtrl::kOptionContextMenu |
                        CSignalListCtrl::kOptionTreeMemory);
        Pump();
    }
    void TearDown() override {
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (::GetKeyState(key) < 0)
                platform::SimulateKey(key, false);
        if (::GetCapture())
            ::ReleaseCapture();
        list.SetDocument(nullptr, nullptr, 2, nullptr);
        parent.DestroyWindow();
        Pump();
        GraphEx_Exit();
        SignalDocumentTest::TearDown();
    }
    void Reset() override {
        if (list.m_hWnd)
            list.SetDocument(nullptr, nullptr, 2, nullptr);
        SignalDocumentTest::Reset();
    }

    static void Pump() { test::PumpMessages(); }

    // Makes the signals and shows them grouped so, with an empty filter.
    void Show(const std::vector<SignalSpec>& specs, const SignalListCtrlSettings& settings) {
        Make(specs);
        m_document.GetSignalListSettings() = settings;
        list.SetDocument(&m_document, nullptr, 2, L"");
        Pump();
    }

    // The rows top to bottom, two spaces per level: a group as its display
    // name with "+" (shown expanded) or "-" (collapsed), a signal as its name.
    std::vector<std::wstring> Rows() const { return RowsOf(list); }
    static std::vector<std::wstring> RowsOf(const CSignalListCtrl& list) {
        std::vector<std::wstring> rows;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const CSignalListCtrlItem* item = list.GetItemAt(row);
            std::wstring line(static_cast<std::size_t>(item->GetLevel()) * 2, L' ');
            if (item->IsSignal()) {
                line += static_cast<const CSignalItem*>(item)->GetNameText().GetString();
            } else {
                line += static_cast<const CSignalGroupItem*>(item)->GetDisplayName().GetString();
                LVITEMW lv{};
                lv.mask = LVIF_IMAGE;
                lv.iItem = row;
                list.GetItem(&lv);
                line += lv.iImage == CSignalListCtrl::kImageExpanded    ? L"+"
                        : lv.iImage == CSignalListCtrl::kImageCollapsed ? L"-"
                                                                        : L"";
            }
            rows.push_back(line);
        }
        return rows;
    }
    // The row whose line (without its indent) is text; -1 for none.
    int Row(const std::wstring& text) const {
        const std::vector<std::wstring> rows = Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].substr(rows[i].find_first_not_of(L' ')) == text)
                return static_cast<int>(i);
        ADD_FAILURE() << "no row";
        return -1;
    }
    std::vector<std::wstring> Selected() const {
        std::vector<std::wstring> names;
        const std::vector<std::wstring> rows = Rows();
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemState(row, LVIS_SELECTED))
                names.push_back(rows[static_cast<std::size_t>(row)].substr(rows[static_cast<std::size_t>(row)].find_first_not_of(L' ')));
        return names;
    }
    void Select(std::initializer_list<const wchar_t*> names) {
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (const wchar_t* name : names)
            list.SetItemState(Row(name), LVIS_SELECTED, LVIS_SELECTED);
    }
    void FocusRow(const wchar_t* name) {
        list.SetFocus();
        list.SetItemState(Row(name), LVIS_FOCUSED, LVIS_FOCUSED);
        Pump();
    }
    int CheckOf(const wchar_t* name) const { return list.GetItemAt(Row(name))->GetCheckState(); }

    // A client point of a row at x from the row's left edge.
    CPoint At(int row, int x) const {
        CRect bounds;
        list.GetItemRect(row, &bounds, LVIR_BOUNDS);
        return CPoint(bounds.left + x, bounds.CenterPoint().y);
    }
    // Clicks a second apart, so that two never make a double click, unless
    // the time is given.
    void Click(CPoint client, platform::MouseButton button = platform::MouseButton::Left, DWORD time = 0) {
        clock = time ? time : clock + 1000;
        POINT at = client;
        ::ClientToScreen(list.m_hWnd, &at);
        platform::SimulateMouseMove(at, clock);
        platform::SimulateMouseButton(button, true, at, clock);
        platform::SimulateMouseButton(button, false, at, clock);
        Pump();
    }
    static void Key(int vk, int modifier = 0) {
        if (modifier)
            platform::SimulateKey(modifier, true);
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        if (modifier)
            platform::SimulateKey(modifier, false);
        test::PumpMessages();
    }

    RecordingParent parent;
    CSignalListCtrl list;
    DWORD clock = 100000;  // ms, the time stamp of the last click
};

}  // namespace signal_list_test
