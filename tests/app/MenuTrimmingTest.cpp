// The menus as the user sees them once start-up has taken out what the
// program does not offer.
#include <gtest/gtest.h>

#include <string>

#include "app/MenuTrimming.h"
#include "resources/resource.h"

namespace menu_trimming_test {

namespace {

// The menu as text: a command's id, "-" for a separator, a pop-up's text
// with its items in brackets.
std::wstring Describe(HMENU menu) {
    // Calls itself for each pop-up, so nesting shows as nested brackets: a File pop-up holding
    // only command 57601 reads "File[57601]". An empty menu gives an empty text.
    std::wstring text;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // The space goes before each item but the first, so the text has none at either end and
        // can be compared exactly.
        if (!text.empty())
            text += L" ";
        // Pop-ups must be tested first: GetMenuItemID answers -1 for them, which would otherwise
        // be written as a command's number.
        if (HMENU popup = GetSubMenu(menu, i)) {
            wchar_t name[256] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), name, 255, MF_BYPOSITION);
            text += std::wstring(name) + L"[" + Describe(popup) + L"]";
        } else if (GetMenuItemID(menu, i) == 0) {
            // A separator is known by its id of 0, so a command with id 0 would read as one too.
            text += L"-";
        } else {
            text += std::to_wstring(GetMenuItemID(menu, i));
        }
    }
    return text;
}

// Loads both menus afresh for each test, since trimming changes them in place.
class MenuTrimming : public ::testing::Test {
protected:
    void SetUp() override {
        m_main = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME));
        m_document = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDR_ORVALENTYPE));
        ASSERT_NE(m_main, nullptr);
        ASSERT_NE(m_document, nullptr);
    }
    void TearDown() override {
        // Destroying a menu also destroys the pop-ups still attached to it, so these need no call
        // of their own.
        DestroyMenu(m_main);
        DestroyMenu(m_document);
    }
    // The position counts from 0 along the menu bar and must name a pop-up.
    std::wstring Popup(HMENU menu, int position) {
        wchar_t name[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(position), name, 255, MF_BYPOSITION);
        return std::wstring(name) + L"[" + Describe(GetSubMenu(menu, position)) + L"]";
    }
    HMENU m_main = nullptr;
    HMENU m_document = nullptr;
};

// Both View menus are expected to hold these two submenus unchanged, so their text is written
// once.
const std::wstring kToolbars = L"&Toolbars[32777 32893 - 32915]";
const std::wstring kDockable =
    L"&Dockable Windows[32786 32787 32783 32799 32785 32873 - 32904 32905 - 32784]";

TEST_F(MenuTrimming, TheMenusHoldOnlyWhatTheProgramOffers) {
    TrimProgramMenus(m_document, m_main, false);
    struct Case {
        HMENU* menu;
        int position;
        std::wstring text;
    };
    const Case cases[] = {
        {&m_document, 0, L"&File[57601 32926 57602 - 32865 - 57616 - 57665]"},
        {&m_document, 1,
         L"&View[" + kToolbars + L" " + kDockable +
             L" 59393 32839 - Scroll &Range[32771 32774 32772 32773 32775] &Zoom[32779 32780 - 32800 32778 32803 "
             L"32798] - 32781 32782 - 32896 32897 - 32808 32809 32886 - 32801]"},
        {&m_document, 2, L"&Signal[32868 32895 32869 - 32875 &Only select signals[32889 32890 32891 32892] 32876 - "
                         L"32918 32898 32923 - 32903 32870]"},
        {&m_document, 3, L"&Analysis[32877 32878 32879 Align at[32880 32881 32882]]"},
        {&m_document, 4, L"&Window[57648 57650 57651 57652 57649]"},
        // Without the local help page, only the About entry.
        {&m_document, 5, L"&Help[57664]"},
        {&m_main, 0, L"&File[57601 - 32865 - 57616 - 57665]"},
        {&m_main, 1, L"&View[" + kToolbars + L" " + kDockable + L" 59393]"},
        {&m_main, 2, L"&Help[57664]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Popup(*c.menu, c.position), c.text);
    // The cases look only at the positions they name; the counts catch a pop-up left over behind
    // them.
    EXPECT_EQ(GetMenuItemCount(m_document), 6);
    EXPECT_EQ(GetMenuItemCount(m_main), 3);
}

TEST_F(MenuTrimming, WithTheHelpPageItsEntryStays) {
    TrimProgramMenus(m_document, m_main, true);
    // The separator belongs to the help entry: with false in the test above, both are gone and
    // 57664 stands alone.
    EXPECT_EQ(Popup(m_main, 2), L"&Help[32941 - 57664]");
    EXPECT_EQ(Popup(m_document, 5), L"&Help[32941 - 57664]");
}

TEST_F(MenuTrimming, TheTemplateSubmenuIsFoundByItsFirstCommand) {
    const auto [popup, position] = TheTemplateMenu().FindTemplateSubmenu(m_document);
    EXPECT_EQ(popup, GetSubMenu(m_document, 0));
    // The position is that of the submenu within the returned pop-up, not on the menu bar.
    EXPECT_EQ(position, 1);
    // A range of template commands finds a pop-up whose first item lies in it.
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU templates = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    // The only template command lies two pop-ups below File, so the search must follow first items
    // down through Templates and Inner.
    AppendMenuW(inner, MF_STRING, 40005, L"Template");
    AppendMenuW(templates, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"Inner");
    AppendMenuW(file, MF_STRING, 57601, L"Open");
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(templates), L"Templates");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"File");
    // The second argument is a count: 5 covers 40000 to 40004 and misses 40005, while 6 reaches
    // it.
    EXPECT_EQ(CTemplateMenu(40000, 5).FindTemplateSubmenu(menu), std::make_pair(HMENU{nullptr}, -1));
    EXPECT_EQ(CTemplateMenu(40000, 6).FindTemplateSubmenu(menu), std::make_pair(file, 1));
    CTemplateMenu(40000, 6).RemoveTemplateSubmenu(menu);
    // The whole Templates entry goes, not just the command inside it.
    EXPECT_EQ(Describe(menu), L"File[57601]");
    DestroyMenu(menu);
}

}  // namespace

}  // namespace menu_trimming_test
