// COrvalenDoc: keeping the shown signals in step with the trace's signals and
// turning what changed into one notification for the views. This is the only
// place where CGuiSignals are made.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "datatypes/CSignalTypePlugin.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/IOrvalenView.h"
#include "foundation/Log.h"
#include "foundation/OrvalenCommand.h"
#include "foundation/gui/Thread.h"
#include "platform/afxwin/docview.h"
#include "platform/afxwin/frame.h"
#include "platform/afxwin/winthread.h"
#include "platform/user/menu.h"
#include "platform/user/menubar.h"
#include "platform/user/messagequeue.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ToolBoxAccess.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "storage/common/BlockManagerStatistics.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace {

constexpr std::int64_t kNoTime = DM::kMaxTime;

// The first popup of the main menu bar whose first item is the data source
// manager: enabled, or disabled and greyed.
void EnableDataSourceMenu(bool enable) {
    CWnd* main = AfxGetMainWnd();
    HWND window = main ? main->GetSafeHwnd() : nullptr;
    HMENU bar = window ? GetMenu(window) : nullptr;
    if (bar == nullptr)
        return;
    for (int i = 0, count = GetMenuItemCount(bar); i < count; ++i) {
        HMENU popup = GetSubMenu(bar, i);
        if (popup != nullptr && GetMenuItemID(popup, 0) == ID_DATA_SOURCE_MANAGER) {
            EnableMenuItem(bar, static_cast<UINT>(i), MF_BYPOSITION | (enable ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
            break;
        }
    }
    DrawMenuBar(window);
}

// "Min" and "Max" as the signal's curve and value axis use them; both NaN
// for a type without a value range.
struct DrawnRange {
    double min = std::numeric_limits<double>::quiet_NaN();
    double max = std::numeric_limits<double>::quiet_NaN();
    bool operator!=(const DrawnRange& other) const {
        const auto differ = [](double a, double b) { return a != b && !(std::isnan(a) && std::isnan(b)); };
        return differ(min, other.min) || differ(max, other.max);
    }
};

DrawnRange DrawnRangeOf(CGuiSignal* gui) {
    DrawnRange range;
    CSignalTypePlugin* plugin = gui->GetCurrentPlugin();
    if (plugin == nullptr)
        return range;
    if (CFloatProperty* min = plugin->GetMinProperty())
        range.min = min->GetValue();
    if (CFloatProperty* max = plugin->GetMaxProperty())
        range.max = max->GetValue();
    return range;
}

// The document's window in front and active, back from an icon, so that a
// box about its trace shows over that trace and the answer acts on the trace
// in view. An active window that shows the document stays.
void ShowWindowInFront(CDocument& document) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (main == nullptr || main->GetSafeHwnd() == nullptr)
        return;
    CMDIChildWnd* active = main->MDIGetActive();
    CMDIChildWnd* window = nullptr;
    for (POSITION pos = document.GetFirstViewPosition(); pos;) {
        auto* frame = dynamic_cast<CMDIChildWnd*>(document.GetNextView(pos)->GetParentFrame());
        if (frame == nullptr || frame->GetSafeHwnd() == nullptr)
            continue;
        if (frame == active || window == nullptr)
            window = frame;
        if (frame == active)
            break;
    }
    if (window == nullptr)
        return;
    if (window != active)
        window->MDIActivate();
    if (window->IsIconic())
        window->MDIRestore();
}

}  // namespace

std::vector<IOrvalenView*> COrvalenDoc::DocumentViews() {
    std::vector<IOrvalenView*> views;
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<IOrvalenView*>(GetNextView(pos)))
            views.push_back(view);
    return views;
}

std::vector<COrvalenDoc::StoredSignal> COrvalenDoc::StoredSignals() {
    std::vector<StoredSignal> found;
    DM::Trace* trace = GetTraceHandle().GetTrace();
    const std::uint32_t sources = trace ? trace->GetSourceCount() : 0;
    for (std::uint32_t slot = 0; slot < sources; ++slot) {
        DM::Source* source = trace->GetSource(slot);
        if (source == nullptr)
            continue;
        CDevice* device = m_deviceManager.FindDeviceBySource(source);
        for (std::uint32_t j = 0, count = source->GetSignalCount(); j < count; ++j)
            if (DM::Signal* signal = source->GetSignal(j))
                found.push_back({signal, slot, device});
    }
    return found;
}

void COrvalenDoc::SortByDisplayPosition() {
    std::vector<doc::Signal*>& signals = GetSignals();
    std::sort(signals.begin(), signals.end(), [](doc::Signal* a, doc::Signal* b) {
        return CGuiSignal::IsBeforeInView(a->GetGuiSignal(), b->GetGuiSignal());
    });
}

void COrvalenDoc::OnSignalListChanged() { m_signalListChanged.exchange(1); }

// What one pass of UpdateData found.
struct COrvalenDoc::DataChanges {
    bool listChanged = false;
    bool offsetChanged = false;
    bool newData = false;
    std::int64_t newDataTime = kNoTime;
    // Signals whose drawn value range the scan moved: only their curves
    // are drawn again.
    std::vector<doc::Signal*> rangesChanged;
    // The time range of the data (none while earliest >= latest).
    std::int64_t earliest = kNoTime;
    std::int64_t latest = 0;
};

void COrvalenDoc::UpdateData(bool force) {
    DataChanges changes;
    SetRelativeStamps(false);
    ScanShownSignals(changes);
    // The flag is taken only when nothing else already asks for a scan, so
    // that a change it announces is not lost.
    if (force || changes.listChanged || m_signalListChanged.exchange(0) != 0)
        AddNewSignals(changes);
    GrowTimeRange(changes);
    NotifyViewsOfChanges(changes);
    CheckStorageAndMemory();
}

void COrvalenDoc::TakeTimeRange(CGuiSignal* gui, DataChanges& changes) {
    changes.earliest = std::min(changes.earliest, gui->GetStartTime());
    changes.latest = std::max(changes.latest, gui->GetEndTime());
    if (gui->HasRelativeTimes())
        SetRelativeStamps(true);
}

// Drops the signals that left the trace or changed their type; of the
// others, notes a changed time offset, else new data and a moved value range.
void COrvalenDoc::ScanShownSignals(DataChanges& changes) {
    std::vector<doc::Signal*>& signals = GetSignals();
    for (std::size_t i = 0; i < signals.size();) {
        CGuiSignal* gui = signals[i]->GetGuiSignal();
        if (gui->IsDetached() || gui->HasTypeChanged()) {
            RemoveSignal(static_cast<int>(i));
            changes.listChanged = true;
            continue;
        }
        TakeTimeRange(gui, changes);
        if (gui->CheckTimeOffsetChanged()) {
            changes.offsetChanged = true;
        } else {
            if (gui->CheckNewData(changes.newDataTime))
                changes.newData = true;
            const DrawnRange before = DrawnRangeOf(gui);
            if (gui->UpdateMinMax() && DrawnRangeOf(gui) != before)
                changes.rangesChanged.push_back(signals[i]);
        }
        ++i;
    }
}

// A CGuiSignal for every stored signal that has none yet, formatted
// automatically where its type asks for it and it has no format index.
void COrvalenDoc::AddNewSignals(DataChanges& changes) {
    for (const StoredSignal& stored : StoredSignals()) {
        if (stored.signal->GetUserData() != nullptr)
            continue;
        auto* gui = new CGuiSignal(stored.signal, this, stored.device, &m_pluginContext);
        doc::Signal* facade = gui;
        stored.signal->SetUserData(facade);
        GetSignals().push_back(facade);
        TakeTimeRange(gui, changes);
        if (gui->GetCscIndex() >= m_nextCscIndex) {
            m_nextCscIndex = gui->GetCscIndex() + 1;
        } else if (gui->GetCscIndex() == -1) {
            CBooleanProperty* autoFormat = gui->GetAutoFormatProperty();
            if (autoFormat != nullptr && autoFormat->GetValue())
                gui->ApplyAutoFormat(this);
        }
        changes.listChanged = true;
    }
}

// The range only grows; an empty one takes the data's, which then counts as
// new data from its start.
void COrvalenDoc::GrowTimeRange(DataChanges& changes) {
    if (changes.earliest >= changes.latest)
        return;
    const std::int64_t start = GetStartTime();
    const std::int64_t end = GetEndTime();
    const bool empty = start >= end;
    if (changes.earliest < start || empty)
        SetStartTime(changes.earliest);
    if (changes.latest > end || empty) {
        SetEndTime(changes.latest);
        if (empty) {
            changes.newData = true;
            changes.newDataTime = changes.earliest;
        }
    }
}

// One notification for what changed most: the signal list, else a time
// offset, else new data and moved value ranges.
void COrvalenDoc::NotifyViewsOfChanges(const DataChanges& changes) {
    if (changes.listChanged) {
        LogMessage(CAT_DEVELOPER, L"UpdateData() - SignalListChanged");
        SortByDisplayPosition();
        Select(-4, -1);
        UpdateAllViews(nullptr, kHintAll);
        return;
    }
    if (changes.offsetChanged) {
        LogMessage(CAT_DEVELOPER, L"UpdateData() - NewTimeOffset");
        UpdateAllViews(nullptr, kHintTimeRange);
        return;
    }
    if (changes.newData) {
        LogMessage(CAT_DEVELOPER, L"UpdateData() - NewData");
        for (IOrvalenView* view : DocumentViews())
            view->OnNewData(s_autoScroll, changes.newDataTime);
    }
    if (!changes.rangesChanged.empty())
        LogMessage(CAT_DEVELOPER, L"UpdateData() - NewMinMax");
    for (doc::Signal* signal : changes.rangesChanged)
        UpdateAllViews(nullptr, kHintSignalDisplay, reinterpret_cast<CObject*>(signal));
}

// Reports a storage error and damaged blocks once each, and gives the trace
// its share of the memory budget.
void COrvalenDoc::CheckStorageAndMemory() {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    if (trace == nullptr)
        return;
    DM::BlockManagerStatistics statistics;
    trace->GetStatistics(statistics);
    if (statistics.lastResult != DM::StorageResult::Ok && !m_storageErrorReported)
        TakeStorageError(statistics);
    TellWhatTheStorageFound(statistics.damagedReads > 0);
    int openDocuments = 0;
    if (CWinApp* app = AfxGetApp())
        openDocuments = app->GetOpenDocumentCount();
    trace->SetMemoryLimit(MemoryShare(s_memoryBudget, openDocuments, GetActiveOrvalenDoc() == this));
}

// Recording cannot go on after a storage error: the data-source menu is
// greyed, the trace reads and saves on despite the error, and the user learns
// what failed, once per document: recording when a data source records, else
// reading the file, or saving the document's settings and flags, which stay
// in memory for a later save.
void COrvalenDoc::TakeStorageError(const DM::BlockManagerStatistics& statistics) {
    m_storageErrorReported = true;
    EnableDataSourceMenu(false);
    GetTraceHandle()->SetErrorTolerant();
    CString recording;
    bool canDisconnect = false;
    m_deviceManager.GetStatusText(recording, canDisconnect);
    UINT textId = IDS_STORAGE_ERROR;
    if (recording.IsEmpty())
        textId = statistics.failedReading ? IDS_STORAGE_READ_FAILED : IDS_STORAGE_SAVE_FAILED;
    m_storageErrorToTell = StorageFailure{textId, statistics.errorText, statistics.lastResult};
}

void COrvalenDoc::TellWhatTheStorageFound(bool damaged) {
    if (!(m_storageErrorToTell || (damaged && !m_damageReported)) || !MayShowBoxes())
        return;
    ShowWindowInFront(*this);
    // Nothing will be saved in a file another program wrote, and no later
    // save succeeds: that is told instead of the error.
    if (const std::optional<StorageFailure> failure = std::exchange(m_storageErrorToTell, std::nullopt))
        if (!TellIfWrittenElsewhere())
            ShowStorageFailure(failure->textId, failure->errorText, failure->code);
    if (damaged && !m_damageReported)
        ReportDamagedBlocks();
}

bool COrvalenDoc::MayShowBoxes() {
    if (InSendMessage())
        return false;
    // One box at a time: while a modal window runs (another trace's box, the
    // repair, a dialog) the main window is disabled, and its answer comes
    // first.
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr && !main->IsWindowEnabled())
        return false;
    // A document without a view window has no window to wait for.
    bool hasWindow = false;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        if (view->GetSafeHwnd() == nullptr)
            continue;
        if (view->IsWindowVisible())
            return true;
        hasWindow = true;
    }
    return !hasWindow;
}

void COrvalenDoc::ShowStorageFailure(UINT textId, const std::wstring& errorText, DM::StorageResult code) {
    CString text, codeLabel;
    text.LoadString(textId);
    codeLabel.LoadString(IDS_ERROR_CODE);
    text += L"\n\n";
    if (!errorText.empty()) {
        text += errorText.c_str();
        text += L"\n\n";
    }
    CString number;
    number.Format(L"%d", static_cast<int>(code));
    text += codeLabel + number;
    CWnd* main = AfxGetMainWnd();
    MessageBoxW(main ? main->GetSafeHwnd() : nullptr, text, nullptr, MB_ICONERROR);
}

namespace {

// Closes the document of the path, if it is still open, and opens the file
// again through the repair. Runs from the main window's queue, after the
// document's own calls have returned.
class CRepairOpenDocument : public COrvalenCommand {
public:
    explicit CRepairOpenDocument(const CString& path) : m_path(path) {}

    void Execute(UINT, WPARAM, LPARAM) override {
        CWinApp* app = AfxGetApp();
        if (app == nullptr)
            return;
        for (POSITION templates = app->GetFirstDocTemplatePosition(); templates;) {
            CDocTemplate* docTemplate = app->GetNextDocTemplate(templates);
            for (POSITION documents = docTemplate->GetFirstDocPosition(); documents;) {
                CDocument* document = docTemplate->GetNextDoc(documents);
                if (document->GetPathName() == m_path) {
                    document->OnCloseDocument();
                    break;
                }
            }
        }
        COrvalenDoc::SetRepairRequest(true);
        app->OpenDocumentFile(m_path);
        COrvalenDoc::SetRepairRequest(false);
    }

private:
    CString m_path;
};

}  // namespace

void COrvalenDoc::ReportDamagedBlocks() {
    m_damageReported = true;
    // Blocks that another program wrote over are no damage of the trace, and
    // a repair would make its file of that program's bytes.
    if (TellIfWrittenElsewhere())
        return;
    CString text;
    text.LoadString(IDS_TRACE_DAMAGED);
    CWnd* main = AfxGetMainWnd();
    if (MessageBoxW(main ? main->GetSafeHwnd() : nullptr, text, nullptr, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    auto* repair = new CRepairOpenDocument(GetPathName());
    if (main == nullptr || !PostThreadCommand(main->GetSafeHwnd(), repair))
        delete repair;
}

std::wstring COrvalenDoc::StorageFailureText() {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    if (trace == nullptr)
        return {};
    DM::BlockManagerStatistics statistics;
    trace->GetStatistics(statistics);
    return statistics.errorText;
}

void COrvalenDoc::RemoveSignal(int index) {
    std::vector<doc::Signal*>& signals = GetSignals();
    if (index < 0 || index >= static_cast<int>(signals.size()))
        return;
    // The Properties tool box may show the signal.
    ReleasePropertyToolBox();
    m_removedSignals.push_back(signals[static_cast<std::size_t>(index)]);
    signals.erase(signals.begin() + index);
    // The signal before it has no foreground partner any more.
    if (index > 0 && signals[static_cast<std::size_t>(index) - 1]->IsBackground())
        signals[static_cast<std::size_t>(index) - 1]->SetBackground(false);
}

void COrvalenDoc::UpdateDataSourceMenu() {
    EnableDataSourceMenu(!IsReadOnly() && !m_storageErrorReported);
}
