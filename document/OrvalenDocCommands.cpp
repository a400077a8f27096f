// COrvalenDoc: the menu commands the document answers itself and the services
// it offers to views and tool boxes.
#include <algorithm>
#include <cwctype>

#include "controls/CBooleanProperty.h"
#include "datatypes/CSignalTypePlugin.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "foundation/PathHelpers.h"
#include "foundation/TimeStamp.h"
#include "foundation/gui/ShellCommands.h"
#include "platform/afxwin/winthread.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "storage/trace/Signal.h"

// MFC asks the active view before its document. The find commands are therefore greyed out here
// only where the view has no handler of its own for them.
BEGIN_MESSAGE_MAP(COrvalenDoc, CDocument)
    ON_COMMAND(ID_DATA_SOURCE_MANAGER, OnDataSourceManager)
    ON_COMMAND(ID_AUTO_SCROLL, OnAutoScroll)
    ON_UPDATE_COMMAND_UI(ID_AUTO_SCROLL, OnUpdateAutoScroll)
    ON_COMMAND(ID_SCRIPTS, OnScripts)
    ON_UPDATE_COMMAND_UI(ID_SCRIPTS, OnUpdateScripts)
    ON_COMMAND(ID_FIND, OnDisabledCommand)
    ON_UPDATE_COMMAND_UI(ID_FIND, OnUpdateDisabledCommand)
    ON_COMMAND(ID_FIND_NEXT, OnDisabledCommand)
    ON_UPDATE_COMMAND_UI(ID_FIND_NEXT, OnUpdateDisabledCommand)
    ON_COMMAND(ID_FIND_PREVIOUS, OnDisabledCommand)
    ON_UPDATE_COMMAND_UI(ID_FIND_PREVIOUS, OnUpdateDisabledCommand)
    ON_COMMAND(ID_FIND_IN_ALL, OnDisabledCommand)
    ON_UPDATE_COMMAND_UI(ID_FIND_IN_ALL, OnUpdateDisabledCommand)
    ON_COMMAND(ID_FIND_OPTIONS, OnDisabledCommand)
    ON_UPDATE_COMMAND_UI(ID_FIND_OPTIONS, OnUpdateDisabledCommand)
    ON_COMMAND(ID_UPDATE_DOCUMENT_RANGE, OnUpdateDocumentRange)
    ON_UPDATE_COMMAND_UI(ID_UPDATE_DOCUMENT_RANGE, OnUpdateUpdateDocumentRange)
    ON_COMMAND(ID_ABSOLUTE_TIME, OnAbsoluteTime)
    ON_UPDATE_COMMAND_UI(ID_ABSOLUTE_TIME, OnUpdateAbsoluteTime)
    ON_COMMAND(ID_RELATIVE_TIME, OnRelativeTime)
    ON_UPDATE_COMMAND_UI(ID_RELATIVE_TIME, OnUpdateRelativeTime)
    ON_COMMAND(ID_SHOW_IN_FILE_MANAGER, OnShowInFileManager)
END_MESSAGE_MAP()

namespace {

// Start value for a search of the smallest time; any time found is at most this large.
constexpr std::int64_t kNoTime = DM::kMaxTime;

vis::Settings& ViewSettings() { return app::ProgramSettings::Instance()->GetVisSettings(); }

// Every open COrvalenDoc of the application's templates.
template <class Visit>
void ForEachOpenDocument(Visit visit) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(t);
        // GetNextDoc moves d on before the visitor runs, and documents of another class fail the
        // cast and are passed over.
        for (POSITION d = docTemplate->GetFirstDocPosition(); d;)
            if (auto* document = dynamic_cast<COrvalenDoc*>(docTemplate->GetNextDoc(d)))
                visit(*document);
    }
}

// The program's display settings in the application's registry profile.
void SaveViewSettings() {
    // Without a registry key the application has no registry profile, so nothing is saved.
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pszRegistryKey == nullptr)
        return;
    CRegistryProfile profile;
    profile.SetApplicationName(app->m_pszAppName ? app->m_pszAppName : L"");
    profile.SetRegistryKey(app->m_pszRegistryKey);
    if (app->m_pszProfileName != nullptr)
        profile.SetProfileName(app->m_pszProfileName);
    ViewSettings().SaveToRegistry(profile);
}

}  // namespace

// --- Commands

void COrvalenDoc::OnDataSourceManager() {
    ShowDataSourceManager(m_deviceManager);
    UpdateAllViews(nullptr, kHintExternal);
    SaveDocumentMetaData();
}

void COrvalenDoc::OnAutoScroll() { s_autoScroll = !s_autoScroll; }
void COrvalenDoc::OnUpdateAutoScroll(CCmdUI* pCmdUI) { pCmdUI->SetCheck(s_autoScroll ? 1 : 0); }

void COrvalenDoc::OnScripts() {}
void COrvalenDoc::OnUpdateScripts(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsTimeRangeEmpty()); }

void COrvalenDoc::OnDisabledCommand() {}
void COrvalenDoc::OnUpdateDisabledCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// The range of the flags and of every signal, shown or not; unlike the
// synchronisation this may also shrink the range.
void COrvalenDoc::OnUpdateDocumentRange() {
    std::int64_t lo = kNoTime;
    std::int64_t hi = 0;
    doc::FlagList& flags = GetFlagList();
    for (const doc::Flag* flag : flags) {
        // The two cursors are left out because they mark a position the user looks at and not
        // data; otherwise a cursor beyond the last sample would stretch the range.
        if (flag == flags.m_redCursor || flag == flags.m_blueCursor)
            continue;
        lo = std::min(lo, flag->GetTime());
        hi = std::max(hi, flag->GetTime());
    }
    for (doc::Signal* signal : GetSignals()) {
        lo = std::min(lo, signal->GetStartTime());
        hi = std::max(hi, signal->GetEndTime());
    }
    // With no flags and no signals lo is still kNoTime and hi 0, and a single flag at 7 gives lo =
    // hi = 7. In both cases the old range stays. A flag at 5 and a signal from 10 to 30 give the
    // range 5 to 30.
    if (lo >= hi)
        return;
    SetStartTime(lo);
    SetEndTime(hi);
    UpdateAllViews(nullptr, kHintTimeRange);
}

// The update handler of the command OnUpdateDocumentRange, which explains the doubled word in its
// name.
void COrvalenDoc::OnUpdateUpdateDocumentRange(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsTimeRangeEmpty()); }

void COrvalenDoc::OnAbsoluteTime() { SetTimeDisplay(false); }
void COrvalenDoc::OnRelativeTime() { SetTimeDisplay(true); }
void COrvalenDoc::OnUpdateAbsoluteTime(CCmdUI* pCmdUI) { pCmdUI->SetRadio(!ViewSettings().IsRelativeTime()); }
void COrvalenDoc::OnUpdateRelativeTime(CCmdUI* pCmdUI) { pCmdUI->SetRadio(ViewSettings().IsRelativeTime()); }

// The mode belongs to the program: every open document changes with it.
void COrvalenDoc::SetTimeDisplay(bool relative) {
    // The setting has to change before the documents are told, since their views and signal
    // properties are refreshed in response to the hint below.
    ViewSettings().SetRelativeTime(relative);
    SaveViewSettings();
    ForEachOpenDocument([](COrvalenDoc& document) { document.UpdateAllViewsEx(kHintDisplaySettings); });
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
}

void COrvalenDoc::OnShowInFileManager() { ShowInExplorer(m_strPathName); }

// --- Services

void COrvalenDoc::SetCurrentSignal(doc::Signal* signal, CWnd* sender) {
    // Runs before the new signal is marked, so that it cannot undo that mark. The result is needed
    // further down: when no signal gets marked, the views are updated only if this call changed
    // something.
    const bool changed = Select(-3, -1);
    // Null when the sender is no view, and then UpdateAllViews reaches each view. A sending view
    // is left out, as it knows of the change already.
    CView* senderView = dynamic_cast<CView*>(sender);
    const auto& signals = GetSignals();
    const auto at = std::find(signals.begin(), signals.end(), signal);
    // A signal that is null, hidden or not part of this document is not marked; the call then
    // amounts to dropping the old selection.
    if (signal != nullptr && at != signals.end() && signal->IsVisible()) {
        const int index = static_cast<int>(at - signals.begin());
        signal->SetSelected(true);
        SetCurrentIndex(index);
        SetAnchorIndex(index);
        UpdateAllViews(senderView, kHintCurrentSignal, reinterpret_cast<CObject*>(1));
    } else if (changed) {
        UpdateAllViews(senderView, kHintCurrentSignal, reinterpret_cast<CObject*>(1));
    }
    CWnd* signalsBox = GetToolBox(kSignalsToolBox);
    // The box is not called back when it is the sender itself, which would otherwise receive its
    // own selection again.
    if (auto* box = dynamic_cast<ISignalToolBox*>(signalsBox); box && sender != signalsBox)
        box->SelectSignal(signal);
    // An ordinary signal leaves the active video signal alone, so the video box keeps its picture
    // while other signals are clicked. Only another video signal or null replaces it, and this
    // holds for a hidden signal too.
    if (signal != m_activeVideoSignal && (signal == nullptr || signal->IsVideo())) {
        m_activeVideoSignal = signal;
        NotifyToolBoxes(kVideoToolBox, sender, false);
    }
}

// Works in two passes over the signals. The first takes the index from each selected signal and
// collects those of the others; the second formats the selected ones. The passes cannot be merged:
// the first ApplyAutoFormat would then get a document whose set lacks the indices of signals
// further down the list. With unselected signals at 0 and 2 and a selected one at 1, the set is
// {0, 2} and 1 is free again.
void COrvalenDoc::FormatSelectedAutomatically() {
    m_cscIndicesInUse.clear();
    const auto& signals = GetSignals();
    for (doc::Signal* signal : signals) {
        CGuiSignal* gui = signal->GetGuiSignal();
        if (signal->IsSelected())
            gui->SetCscIndex(-1);
        else if (gui->GetCscIndex() != -1)
            m_cscIndicesInUse.insert(gui->GetCscIndex());
    }
    m_nextCscIndex = 0;
    for (doc::Signal* signal : signals) {
        CGuiSignal* gui = signal->GetGuiSignal();
        CBooleanProperty* autoFormat = gui->GetAutoFormatProperty();
        // Signals without the automatic format property are left unformatted.
        if (!signal->IsSelected() || autoFormat == nullptr)
            continue;
        autoFormat->SetValue(true);
        gui->ApplyAutoFormat(this);
        // Comes after the formatting, so that the type's properties are refreshed from the new
        // state.
        gui->RefreshTypeProperties();
    }
    // One update after the loop serves for the whole selection.
    UpdateAllViews(nullptr, kHintAll);
}

bool COrvalenDoc::ContinueOpenDocumentsChangesChecks(std::chrono::steady_clock::time_point until) {
    bool left = false;
    // The call stands left of || on purpose of order: written the other way round, the first
    // document with work left would keep the later ones from being checked at all. The result is
    // true if at least one document has work left.
    ForEachOpenDocument([&](COrvalenDoc& document) { left = document.ContinueChangesCheck(until) || left; });
    return left;
}

void COrvalenDoc::UpdateAllViewsEx(LPARAM hint) {
    UpdateAllViews(nullptr, hint);
    // Other hints only reach the views; a change of the display settings also refreshes the
    // properties of each signal, shown or not.
    if (hint == kHintDisplaySettings)
        for (doc::Signal* signal : GetSignals())
            signal->GetGuiSignal()->RefreshTypeProperties();
}

// Looks at one signal only, the last visible one. With A and B visible, C hidden behind them and A
// in the background, C is skipped, B is found without the flag, and A keeps its own.
void COrvalenDoc::ClearLastBackgroundFlag() {
    const auto& signals = GetSignals();
    for (auto it = signals.rbegin(); it != signals.rend(); ++it) {
        if (!(*it)->IsVisible())
            continue;
        if ((*it)->IsBackground())
            (*it)->SetBackground(false);
        // Ends the search also when the last visible signal was not in the background.
        return;
    }
}

void COrvalenDoc::RefreshSignalTexts() {
    for (doc::Signal* signal : GetSignals())
        signal->GetGuiSignal()->RefreshTexts();
}

// Tells the caller whether the style changed. Views and signals are not updated here, so a caller
// that gets true has to see to that.
bool COrvalenDoc::SetDefaultMarkerStyle(std::int32_t style) {
    if (m_pluginContext.defaultMarkerStyle == style)
        return false;
    m_pluginContext.defaultMarkerStyle = style;
    return true;
}

bool COrvalenDoc::IsReadOnly() const { return const_cast<COrvalenDoc*>(this)->GetTraceHandle().IsReadOnly(); }

bool COrvalenDoc::IsTemplate() const {
    std::wstring path = m_strPathName.GetString();
    const std::wstring extension = kTemplateExtension;
    // Cuts the path down to its last characters, as many as the extension has. A shorter path
    // stays whole and cannot match.
    if (path.size() > extension.size())
        path.erase(0, path.size() - extension.size());
    // Only the path is lowered, so kTemplateExtension itself must be in lower case for the
    // comparison to succeed.
    std::transform(path.begin(), path.end(), path.begin(), [](wchar_t c) { return std::towlower(c); });
    return path == extension;
}

std::wstring COrvalenDoc::ResolveRelativePath(const std::wstring& relative) const {
    // The base is the folder of the document's file, not the current directory of the process.
    return CanonicalizePath(JoinPath({GetPathFolder(m_strPathName), CString(relative.c_str())})).GetString();
}

// Parsing takes the relative form whenever the signals carry relative stamps,
// also where Format would show them absolute against a relative zero.
std::int64_t COrvalenDoc::ParseTime(const std::wstring& text, std::int64_t base) {
    int flags = vis::Settings::kFinestPrecision;
    std::int64_t reference = 0;
    // Relative stamps in the signals take precedence over the program's setting. Under the setting
    // alone the reference is the document's start time, so a typed time counts from there; with
    // absolute display it stays 0.
    if (HasRelativeTimes()) {
        flags = 0x2C;
        reference = DM::kRelativeTimeBase;
    } else if (ViewSettings().IsRelativeTime()) {
        flags = 0x2C;
        reference = GetStartTime();
    }
    // base has two uses: it is the value the stamp starts from, and the result when parsing
    // throws.
    CTimeStamp stamp = CTimeStamp::FromNanoseconds(base);
    const std::wstring pattern = ViewSettings().GetTimeFormatPattern(flags);
    try {
        stamp.Parse(CString(text.c_str()), pattern.c_str(), reference);
    } catch (CException* e) {
        // A date out of range is a typing error: the time stays as it was.
        e->Delete();
        // The caller gets no sign of the failure; it looks the same as a text that names base
        // itself.
        return base;
    }
    return stamp.ToNanoseconds();
}

void COrvalenDoc::PrepareImport() {
    // Nothing runs a recording here, and the device manager has nothing to prepare.
}
