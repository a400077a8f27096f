// Accelerator tables: matching keys and modifiers, resources, and the menu
// item a command belongs to.
#include "MenuWindow.h"
#include "platform/tests/gdi/ResourceModule.h"

#include <vector>

namespace platform_accelerator_test {

namespace {

using menus_test::MenuWindowTest;

// Tests put a table into the fixture's accelerators_, send keys with Press and read the resulting
// command ids with Commands. A test that presses more than once clears log_ in between, so that
// earlier messages do not count again. Two tests also attach a menu bar, since the state of an
// item with the same id decides whether a key's command goes out. The last test bypasses Press and
// hands a message to TranslateAcceleratorW itself.
class Accelerators : public MenuWindowTest {};

constexpr WORD kOpen = 100, kFind = 101, kNext = 102, kPrevious = 103, kAltNext = 104, kLetter = 105;

// F3 stands in three entries that differ just in their modifiers. The entry for T lacks FVIRTKEY,
// so it is compared with a character code and its case matters. The caller receives a new handle
// on each call.
HACCEL Table() {
    ACCEL entries[] = {
        {FVIRTKEY | FCONTROL, 'O', kOpen},
        {FVIRTKEY | FCONTROL, 'F', kFind},
        {FVIRTKEY, VK_F3, kNext},
        {FVIRTKEY | FSHIFT, VK_F3, kPrevious},
        {FVIRTKEY | FALT, VK_F3, kAltNext},
        {0, 'T', kLetter},  // the character T (typed with Shift)
    };
    return CreateAcceleratorTableW(entries, static_cast<int>(std::size(entries)));
}

TEST_F(Accelerators, KeysMatchTheirEntryWithExactlyItsModifiers) {
    accelerators_ = Table();
    struct Case {
        std::initializer_list<int> keys;
        std::vector<UINT> commands;
    } cases[] = {
        {{VK_CONTROL, 'O'}, {kOpen}},
        {{'O'}, {}},                                // Ctrl missing
        {{VK_CONTROL, VK_SHIFT, 'O'}, {}},          // Shift too many
        {{VK_F3}, {kNext}},
        {{VK_SHIFT, VK_F3}, {kPrevious}},
        {{VK_MENU, VK_F3}, {kAltNext}},             // through WM_SYSKEYDOWN
        {{VK_CONTROL, VK_F3}, {}},
        {{VK_SHIFT, 'T'}, {kLetter}},               // a character entry
        {{'T'}, {}},                                // types 't'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.keys)));
        log_.clear();
        Press(c.keys);
        // An empty list means that no entry matched. Ctrl+F3 is such a case: the F3 entries ask
        // for no modifier, Shift or Alt, and none for Ctrl.
        EXPECT_EQ(Commands(), c.commands);
        for (const menus_test::Seen& s : Received({WM_COMMAND})) {
            EXPECT_EQ(HIWORD(s.wParam), 1u);  // from an accelerator
            EXPECT_EQ(s.lParam, 0);
        }
    }
}

TEST_F(Accelerators, ADisabledMenuItemTakesTheKeyWithoutACommand) {
    accelerators_ = Table();
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, kFind, L"&Find\tCtrl+F");
    AppendMenuW(edit, MF_STRING | MF_GRAYED, kOpen, L"&Open\tCtrl+O");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    // From here the window owns the bar and, through it, the pop-up, so the test destroys neither.
    ASSERT_TRUE(SetMenu(window_, bar));

    Press({VK_CONTROL, 'O'});
    EXPECT_EQ(Commands(), std::vector<UINT>{});
    // The window was asked to bring the menu up to date first.
    auto init = Received({WM_INITMENU, WM_INITMENUPOPUP});
    // Must hold before init[0] and init[1] are read. One pop-up hangs on the bar, which gives one
    // message for the bar and one for the pop-up.
    ASSERT_EQ(init.size(), 2u);
    EXPECT_EQ(init[0].message, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(init[0].wParam, reinterpret_cast<WPARAM>(bar));
    EXPECT_EQ(init[1].wParam, reinterpret_cast<WPARAM>(edit));
    EXPECT_EQ(LOWORD(init[1].lParam), 0u);  // the pop-up's position on the bar

    // An update that enables the item lets the key's command through.
    onMessage_ = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The item is still grayed when the key goes down and is enabled during this message, so
        // the command gets through only if the state is read afterwards. MF_BYCOMMAND searches
        // sub-menus too, which is why the bar can be named for an item of the pop-up.
        if (message == WM_INITMENUPOPUP)
            EnableMenuItem(bar, kOpen, MF_BYCOMMAND | MF_ENABLED);
        return std::nullopt;
    };
    log_.clear();
    Press({VK_CONTROL, 'O'});
    EXPECT_EQ(Commands(), std::vector<UINT>{kOpen});
}

TEST_F(Accelerators, ACommandRemovedFromTheMenuStillRunsByItsKey) {
    accelerators_ = Table();
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, kFind, L"&Find");
    ASSERT_TRUE(SetMenu(window_, bar));
    // Leaves the bar attached but empty, so no item with this id remains whose state could hold
    // the command back.
    ASSERT_TRUE(DeleteMenu(bar, kFind, MF_BYCOMMAND));
    Press({VK_CONTROL, 'F'});
    EXPECT_EQ(Commands(), std::vector<UINT>{kFind});
}

TEST_F(Accelerators, TablesLoadFromResourcesAndCopyBack) {
    gdi_test::ResourceModule module;
    HMODULE m = module.Compile(R"(
1 ACCELERATORS
BEGIN
    "N", 57600, VIRTKEY, CONTROL
    VK_F5, 32801, VIRTKEY
    VK_F3, 32858, VIRTKEY, SHIFT
END
)");
    HACCEL table = LoadAcceleratorsW(m, MAKEINTRESOURCEW(1));
    ASSERT_NE(table, nullptr);
    // With no buffer the call copies nothing and returns the number of entries, which confirms
    // that the array of 3 below is large enough.
    ASSERT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 3);
    ACCEL entries[3] = {};
    ASSERT_EQ(CopyAcceleratorTableW(table, entries, 3), 3);
    EXPECT_EQ(entries[0].key, 'N');
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[0].cmd, 57600);
    EXPECT_EQ(entries[2].fVirt, FVIRTKEY | FSHIFT);
    EXPECT_EQ(entries[2].cmd, 32858);
    accelerators_ = table;
    Press({VK_F5});
    // The id lies above 32767: read as a signed 16-bit value, 32801 would come out as -32735.
    EXPECT_EQ(Commands(), std::vector<UINT>{32801});
    EXPECT_EQ(LoadAcceleratorsW(m, MAKEINTRESOURCEW(2)), nullptr);
}

TEST_F(Accelerators, ADestroyedTableTranslatesNothing) {
    HACCEL table = Table();
    ASSERT_TRUE(DestroyAcceleratorTable(table));
    // The first call ended the handle, so destroying it again must report failure.
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    // A bare F3 would match kNext in a live table, so the 0 below comes from the destroyed table
    // and not from a key without an entry.
    MSG msg{window_, WM_KEYDOWN, VK_F3, 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorW(window_, table, &msg), 0);
}

}  // namespace

}  // namespace platform_accelerator_test
