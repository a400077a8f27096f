// Every item of every menu the program loads says what its command does: a
// label that names another command runs something the user did not ask for
// ("Move Up" that reformats the selection's colours). Each command has its
// texts here, one per pop-up that words it its own way; an item whose text is
// not among its command's, or whose command is not known here, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/user/menu.h"
#include "platform/win32/resource.h"
#include "resources/resource.h"

namespace menu_labels_test {

namespace {

// A command's texts, as the menus show them (with mnemonic and key).
const std::map<UINT, std::set<std::wstring>>& CommandTexts() {
    // The map is built on the first call and then shared. A command is a key and can have one row
    // only: of two rows with the same number just one would survive, without any message, so a
    // further wording belongs in the set of the existing row, as ID_ADJUST_TIME_FORMAT has two.
    // The reverse is free: ID_MEASURE_COPY and ID_PROPERTIES_COPY carry the same text. Ampersand,
    // tab and key name are part of each text, so moving a mnemonic in a menu means changing its
    // row here too.
    static const std::map<UINT, std::set<std::wstring>> texts = {
        // File
        {57600, {L"&New...\tCtrl+N"}},
        {ID_FILE_NEW_FROM_CURRENT, {L"&Current Document"}},
        {ID_TEMPLATE_NONE_FOUND, {L"No Templates Found"}},
        {57601, {L"&Open...\tCtrl+O"}},
        {ID_SHOW_IN_FILE_MANAGER, {L"Show in &File Manager"}},
        {57602, {L"&Close"}},
        {ID_FILE_IMPORT, {L"&Import...\tCtrl+I"}},
        {ID_FILE_EXPORT, {L"&Export...\tCtrl+E"}},
        {ID_FILE_CREATE_IMAGE, {L"Cre&ate Image..."}},
        {ID_FILE_CREATE_TEMPLATE, {L"Create Temp&late..."}},
        {ID_FILE_SPLIT, {L"&Split..."}},
        {ID_FILE_REPAIR, {L"&Repair..."}},
        {ID_FILE_CLEAN_UP, {L"Clean &up..."}},
        {ID_PROGRAM_OPTIONS, {L"Progra&m Options..."}},
        {57616, {L"Recent File"}},
        {ID_SWITCH_TO_SIBLING, {L"S&witch to Dovrent"}},
        {57665, {L"&Quit"}},
        // Edit
        {ID_FIND, {L"&Find...\tCtrl+F"}},
        // View: tool bars and boxes
        {59392, {L"&Standard"}},
        {ID_VIEW_DATA_SOURCES_TOOLBAR, {L"&Data Sources"}},
        {ID_VIEW_FIND_TOOLBAR, {L"&Find"}},
        {ID_VIEW_TEST_REPORT_TOOLBAR, {L"&Test Report"}},
        {ID_VIEW_SIBLING_TOOLBAR, {L"&Dovrent"}},
        {ID_VIEW_ZOOM_TOOLBAR, {L"&Zoom"}},
        {ID_VIEW_MARK_TOOLBAR, {L"&Mark and Measure"}},
        {ID_VIEW_RESET_TOOLBARS, {L"&Reset Defaults"}},
        {ID_VIEW_SIGNALS_BOX, {L"&Signals"}},
        {ID_VIEW_PROPERTIES_BOX, {L"&Properties\tP"}},
        {ID_VIEW_FLAGS_BOX, {L"&Flags\tF"}},
        {ID_VIEW_FLAG_DESCRIPTION_BOX, {L"Flag &Description"}},
        {ID_VIEW_MEASURE_BOX, {L"&Measure\tM"}},
        {ID_VIEW_VIDEO_BOX, {L"&Video\tV"}},
        {ID_MINIMIZE_ALL_TOOLBOXES, {L"Minimi&ze all Visible\tF11"}},
        {ID_RESTORE_ALL_TOOLBOXES, {L"Rest&ore all Visible\tShift+F11"}},
        {ID_VIEW_RESET_TOOLBOXES, {L"&Reset Defaults"}},
        {59393, {L"Stat&us Bar"}},
        {ID_VIEW_SAMPLE_BAR, {L"Sa&mple Bar"}},
        // View: scrolling, zoom, panes, time
        {ID_SCROLL_RANGE_WHOLE_DOCUMENT, {L"&Whole Document"}},
        {ID_SCROLL_RANGE_DAY, {L"One &Day"}},
        {ID_SCROLL_RANGE_HOUR, {L"One &Hour"}},
        {ID_SCROLL_RANGE_MINUTE, {L"One &Minute"}},
        {ID_SCROLL_RANGE_SECOND, {L"One Se&cond"}},
        {ID_ZOOM_IN, {L"Zoom &In\t+ (Plus)"}},
        {ID_ZOOM_OUT, {L"Zoom &Out\t- (Minus)"}},
        {ID_ZOOM_ALL_SIGNAL_DATA, {L"&All Signal Data\tA"}},
        {ID_ZOOM_WHOLE_DOCUMENT, {L"Whole &Document\tShift+A"}},
        {ID_ZOOM_CURSORS, {L"&Cursor Zoom\tC"}},
        {ID_MOUSE_ZOOM, {L"&Mouse Zoom\tZ"}},
        {ID_VIEW_GRAPH, {L"&Graph\tCtrl+G"}},
        {ID_VIEW_TABLE, {L"Tab&le\tCtrl+T"}},
        {ID_ABSOLUTE_TIME, {L"Abs&olute Time"}},
        {ID_RELATIVE_TIME, {L"Relati&ve Measurement Time"}},
        {ID_ADJUST_TIME_FORMAT, {L"Adjust Time For&mat...", L"Adjust &Time Format..."}},
        {ID_BEGIN_OF_DOCUMENT, {L"&Begin of Document\tHome"}},
        {ID_END_OF_DOCUMENT, {L"&End of Document\tEnd"}},
        {ID_UPDATE_DOCUMENT_RANGE, {L"Update Document Ra&nge"}},
        {ID_VIEW_REFRESH, {L"Refres&h\tF5"}},
        {ID_AUTO_SCROLL, {L"Automatic &Scrolling"}},
        // Data Sources
        {ID_DATA_SOURCE_MANAGER, {L"Data Source &Manager..."}},
        {ID_DATA_SOURCE_2, {L"Data Source"}},
        // Signal
        {ID_ARRANGE_IN_STACK, {L"Arrange in &Stack\tS"}},
        {ID_ARRANGE_IN_STACK_ALIGNED, {L"Arrange in Stack, Align &Value Range\tShift+S"}},
        {ID_REMOVE_FROM_STACK, {L"&Remove from Stack\tD"}},
        {ID_SELECT_ALL_SIGNALS, {L"Select &All\tCtrl+A"}},
        {ID_SELECT_SAME_DATA_TYPE, {L"of same &data type\tCtrl+Shift+A"}},
        {ID_SELECT_SAME_SOURCE, {L"from same data &source"}},
        {ID_SELECT_SAME_SOURCE_TYPE, {L"of same data source &type"}},
        {ID_SELECT_SAME_TIME_OFFSET, {L"having same time &offset"}},
        {ID_INVERT_SIGNAL_SELECTION, {L"&Invert Selection"}},
        {ID_SHOW_SIGNALS, {L"Sho&w"}},
        {ID_HIDE_SIGNALS, {L"&Hide"}},
        {ID_OPTIMIZE_SIGNAL_HEIGHTS, {L"Optimi&ze Signal Heights"}},
        {ID_FORMAT_AUTOMATICALLY, {L"&Format Automatically"}},
        {ID_SIGNAL_PROPERTIES, {L"&Properties...\tP"}},
        {ID_SCRIPTS, {L"&Scripts..."}},
        // Analysis
        {ID_SET_FLAGS, {L"Set Flags"}},
        {ID_MEASURE_TIME_SPANS, {L"Measure Time Spans\tT"}},
        {ID_MEASURE_BINARY_SIGNALS, {L"Measure Binary Signals\tB"}},
        {ID_ALIGN_FLAGS, {L"Flags"}},
        {ID_ALIGN_FEATURES, {L"Signal Features"}},
        {ID_ALIGN_SAMPLES, {L"Samples"}},
        {ID_SHIFT_R_TO_B, {L"Shif&t from R to B"}},
        {ID_SHIFT_B_TO_R, {L"Shift from &B to R"}},
        {ID_RESET_TIME_OFFSET, {L"Reset Ti&me Offset"}},
        // Extras, Window, Help
        {ID_WIRESHARK_SETUP, {L"Set up capture interfaces for &Wireshark..."}},
        {ID_PLUGINS, {L"&Plugins... (Debug only)"}},
        {57648, {L"&New Window"}},
        {57650, {L"&Cascade"}},
        {57651, {L"&Tile"}},
        {57652, {L"Tile &Vertically"}},
        {57649, {L"&Arrange Icons"}},
        {ID_FIRST_STEPS, {L"&First Steps\tF1"}},
        {ID_HELP_PAGE, {L"&Help"}},
        {ID_REVISION_HISTORY, {L"&Revision History..."}},
        {57664, {L"&About %s..."}},
        // Flags: the flag list's, the graph's and the table's pop-ups
        {ID_FLAG_SCROLL_TO, {L"Scroll to &Flag", L"&Show in Flag List"}},
        {ID_FLAG_MEASURE, {L"&Measure with Cursors"}},
        {ID_FLAG_CREATE_CHAIN, {L"Cr&eate Chain Dimensioning"}},
        {ID_FLAG_CONTINUE_CHAIN, {L"Conti&nue Chain Dimensioning"}},
        {ID_FLAG_SHOW, {L"&Show"}},
        {ID_FLAG_HIDE, {L"&Hide"}},
        {ID_FLAG_RENAME, {L"&Rename"}},
        {ID_FLAG_CHANGE_COLOR, {L"Change &Color"}},
        {ID_FLAG_CHANGE_POSITION, {L"Change &Position"}},
        {ID_FLAG_CHANGE_DESCRIPTION, {L"Change &Description"}},
        {ID_FLAG_GROUP, {L"&Group"}},
        {ID_FLAG_UNGROUP, {L"&Ungroup"}},
        {ID_FLAG_DELETE, {L"De&lete"}},
        {ID_FLAG_KIND_CURSORS, {L"&Cursors"}},
        {ID_FLAG_KIND_FLAGS, {L"&Flags"}},
        {ID_FLAG_KIND_CHAINS, {L"Ch&ain Dimensionings"}},
        {ID_FLAG_KIND_SIGNAL_DIMENSIONINGS, {L"Signal &Dimensionings"}},
        {ID_FLAG_KIND_SHADES, {L"&Shades"}},
        // The Signals box's groups
        {ID_SIGNAL_EXPAND_ALL, {L"&Expand all"}},
        {ID_SIGNAL_COLLAPSE_ALL, {L"&Collapse all"}},
        {ID_AUTO_GROUP_BY_NAME, {L"&Name"}},
        {ID_AUTO_GROUP_BY_SYMBOL, {L"&Symbol"}},
        {ID_AUTO_GROUP_SEPARATOR_DOT, {L"&Dot"}},
        {ID_AUTO_GROUP_SEPARATOR_SLASH, {L"&Slash"}},
        // The table's copy pop-ups
        {ID_COPY_CELL, {L"Current &Cell\tCtrl+C"}},
        {ID_COPY_ROW, {L"Entire &Row"}},
        {ID_COPY_SELECTED_COLUMNS, {L"Selected Colu&mns"}},
        {ID_COPY_CURSOR_RANGE, {L"&Cursor Range"}},
        {ID_OPEN_URL, {L"Open &URL in Browser"}},
        {ID_COPY_WITH_HEADER, {L"With Table &Header"}},
        {ID_COPY_WITH_TIME, {L"With &Time Column"}},
        // The graph's pop-ups: the curves' name the mouse's way too, the time axis's do not
        {ID_PLACE_CURSOR_R, {L"Place Cursor &R\tShift+Left Mouse Button", L"Place Cursor &R"}},
        {ID_PLACE_CURSOR_B, {L"Place Cursor &B\tShift+Right Mouse Button", L"Place Cursor &B"}},
        {ID_PLACE_NEW_FLAG, {L"Place New &Flag\tCtrl+Left Mouse Button", L"Place New &Flag"}},
        {ID_TABLE_VIEW_AT_TIME, {L"&Table View\tCtrl+T", L"&Table View"}},
        {ID_RANGE_FROM_VISIBLE_TIME, {L"Value range in visible &time range"}},
        {ID_RANGE_FROM_DOCUMENT, {L"Value range in &document"}},
        // The Measure and Properties boxes
        {ID_MEASURE_COPY, {L"&Copy"}},
        {ID_PROPERTIES_COPY, {L"&Copy"}},
    };
    // A reference to the static map, so iterators taken from it stay valid for the whole test.
    return texts;
}

// One entry that runs a command. Entries that open a pop-up get no Item of their own; their text
// appears only in the path of the items below them.
struct Item {
    std::wstring path;  // menu id and pop-up texts down to the item
    // Never 0, as CollectItems leaves out entries with that id.
    UINT command;
    // The raw menu text with its ampersand and tab, in the same form as the texts in CommandTexts.
    std::wstring text;
};

// Walks the menu depth first and appends to items, so they end up in the order in which the menus
// show them. Each level hands down its own longer path: an entry in the pop-up "&Zoom" under
// "&View" of menu 7 gets "menu 7 > &View > &Zoom".
void CollectItems(HMENU menu, const std::wstring& path, std::vector<Item>& items) {
    // A failed count is -1, which makes the loop run zero times.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Cleared for each entry, so that one without a string yields an empty text and not the
        // text of the entry before it.
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
        // The pop-up test has to come first: GetMenuItemID gives -1 for an entry that opens a
        // pop-up, which is not 0 and would be recorded as a command. Separators have the id 0 and
        // are dropped by the second condition.
        if (HMENU popup = GetSubMenu(menu, i))
            CollectItems(popup, path + L" > " + text, items);
        else if (const UINT command = GetMenuItemID(menu, i); command != 0)
            items.push_back({path, command, text});
    }
}

// Every menu among the program's resources, whatever its id.
std::vector<Item> ProgramMenuItems(std::vector<UINT>& menuIds) {
    std::vector<Item> items;
    // Integer resource ids are 16 bits wide and start at 1. The counter is wider than that on
    // purpose: a 16-bit one would wrap from 0xFFFF to 0 and the loop would never end.
    for (UINT id = 1; id <= 0xFFFF; ++id) {
        // The null module means the executable of the running process, so the menus have to be
        // linked into the test program itself. Most ids have no menu, and the lookup passes over
        // them without trying to load one.
        if (FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_MENU) == nullptr)
            continue;
        // Noted before loading, so menuIds tells which menu resources exist, whether or not they
        // give any items.
        menuIds.push_back(id);
        HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(id));
        if (menu == nullptr)
            continue;
        // The items hold copies of the texts and no menu handles, which is why the menu can be
        // destroyed right after. DestroyMenu takes the pop-ups with it.
        CollectItems(menu, L"menu " + std::to_wstring(id), items);
        DestroyMenu(menu);
    }
    return items;
}

// The check runs from the menus to the table: a row whose command no menu uses does not fail.
TEST(MenuLabels, EveryItemOfEveryMenuNamesTheCommandItRuns) {
    std::vector<UINT> menuIds;
    // This call also fills menuIds, which the expectations below rely on.
    const std::vector<Item> items = ProgramMenuItems(menuIds);
    // The frame's and the document's menus are among them, and with them the pop-ups.
    EXPECT_NE(std::find(menuIds.begin(), menuIds.end(), IDR_MAINFRAME), menuIds.end());
    EXPECT_NE(std::find(menuIds.begin(), menuIds.end(), IDR_ORVALENTYPE), menuIds.end());
    // With no menus found, the loop below would have nothing to check and would pass; these
    // expectations make that case fail.
    EXPECT_GT(menuIds.size(), 2u);

    const auto& texts = CommandTexts();
    for (const Item& item : items) {
        // Adds the item's path to any failure reported in this round of the loop, since the same
        // command can stand in several pop-ups.
        SCOPED_TRACE(item.path);
        const auto known = texts.find(item.command);
        // An assertion and not an expectation, because the next check dereferences the iterator.
        // An unknown command therefore ends the test at once, while wrong labels are gathered over
        // all items.
        ASSERT_NE(known, texts.end()) << "command " << item.command << " (\"" << item.text
                                      << "\") has no text to be held against";
        // The whole text must match. The message quotes only the first text in the set's sort
        // order: for ID_FLAG_SCROLL_TO that is "&Show in Flag List", as the ampersand sorts before
        // the "S" of "Scroll to &Flag".
        EXPECT_TRUE(known->second.count(item.text) == 1)
            << "command " << item.command << " is labelled \"" << item.text << "\", its own text is \""
            << *known->second.begin() << "\"";
    }
}

}  // namespace

}  // namespace menu_labels_test
