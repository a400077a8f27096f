// The per-document settings of the Signals tool box: their XML form inside the
// document's record, and the group path they give a signal.
#include <gtest/gtest.h>

#include <string>

#include "foundation/XmlString.h"
#include "services/toolboxes/SignalListCtrlSettings.h"

namespace signal_list_ctrl_settings_test {

namespace {

// A record holding settings as the document writes them.
DM::XmlString RecordWith(const SignalListCtrlSettings& settings) {
    // Save writes an element of its own, so Document has to be open when it is called and is
    // closed only afterwards.
    DM::XmlString writer(true);
    writer.OpenElement("Document", true);
    EXPECT_TRUE(settings.Save(writer));
    writer.CloseElement(true);
    return writer;
}

// Puts hand-written XML into the same Document element, so a test finds it the same way as a
// record from RecordWith.
DM::XmlString RecordFromText(const std::string& inner) {
    return DM::XmlString::XmlStringFromText(("<Document>" + inner + "</Document>").c_str(), true);
}

TEST(SignalListCtrlSettings, StartsWithItsArgumentsAndTheSlash) {
    SignalListCtrlSettings settings(true, false);
    EXPECT_TRUE(settings.m_includeSources);
    EXPECT_FALSE(settings.m_includeGroups);
    EXPECT_FALSE(settings.m_autoGroup);
    EXPECT_EQ(settings.m_autoGroupColumn, 0);
    EXPECT_EQ(settings.m_autoGroupSeparator, L"/");
}

TEST(SignalListCtrlSettings, ReadsBackWhatItWrote) {
    SignalListCtrlSettings saved(false, true);
    saved.m_autoGroup = true;
    saved.m_autoGroupColumn = 1;
    // The section sign lies outside ASCII and <&> has to be escaped, so the separator survives
    // only if both the encoding and the escaping are undone on loading.
    saved.m_autoGroupSeparator = L"\u00A7<&>";
    DM::XmlString record = RecordWith(saved);
    const std::string text = record.GetText();
    EXPECT_NE(text.find("<SignalListCtrlSettings>"), std::string::npos) << text;
    EXPECT_NE(text.find("<IncludeSources>0</IncludeSources>"), std::string::npos) << text;
    EXPECT_NE(text.find("<AutoGroupColumn>1</AutoGroupColumn>"), std::string::npos) << text;

    record.Reparse();
    ASSERT_TRUE(record.FindElement("Document", false, true));
    DM::XmlString document = record.GetElement(true);
    // Each field starts with a value other than the saved one, so every check below proves that
    // the field was read.
    SignalListCtrlSettings loaded(true, false);
    EXPECT_TRUE(loaded.Load(document));
    EXPECT_FALSE(loaded.m_includeSources);
    EXPECT_TRUE(loaded.m_includeGroups);
    EXPECT_TRUE(loaded.m_autoGroup);
    EXPECT_EQ(loaded.m_autoGroupColumn, 1);
    EXPECT_EQ(loaded.m_autoGroupSeparator, L"\u00A7<&>");
}

TEST(SignalListCtrlSettings, AMissingChildKeepsItsValueAndFailsTheRecord) {
    // AutoGroup is the child left out. The 7 shows that a number other than 0 and 1 counts as
    // true, and the -2 that loading does not limit the column.
    DM::XmlString record = RecordFromText(
        "<SignalListCtrlSettings><IncludeSources>0</IncludeSources><IncludeGroups>7</IncludeGroups>"
        "<AutoGroupColumn>-2</AutoGroupColumn><AutoGroupSeparator>.</AutoGroupSeparator>"
        "</SignalListCtrlSettings>");
    ASSERT_TRUE(record.FindElement("Document", false, true));
    DM::XmlString document = record.GetElement(true);
    SignalListCtrlSettings settings(true, false);
    // Set to true, which is not its starting value, so that keeping it can be told from resetting
    // it.
    settings.m_autoGroup = true;
    // Load reports the failure but does not stop at it: the column and the separator, which come
    // after the gap, are still read.
    EXPECT_FALSE(settings.Load(document));
    EXPECT_TRUE(settings.m_autoGroup);
    EXPECT_FALSE(settings.m_includeSources);
    EXPECT_TRUE(settings.m_includeGroups);
    EXPECT_EQ(settings.m_autoGroupColumn, -2);
    EXPECT_EQ(settings.m_autoGroupSeparator, L".");
    // The error is counted on the record, although Load was given the element taken from it.
    EXPECT_EQ(record.GetErrorCount(), 1u);
}

TEST(SignalListCtrlSettings, ARecordWithoutTheElementKeepsEverything) {
    DM::XmlString record = RecordFromText("<Other />");
    ASSERT_TRUE(record.FindElement("Document", false, true));
    DM::XmlString document = record.GetElement(true);
    SignalListCtrlSettings settings(false, true);
    // Unlike a missing child, a missing settings element is no failure.
    EXPECT_TRUE(settings.Load(document));
    EXPECT_FALSE(settings.m_includeSources);
    EXPECT_TRUE(settings.m_includeGroups);
    EXPECT_EQ(settings.m_autoGroupSeparator, L"/");
}

TEST(SignalListCtrlSettings, GroupPathsOfSignals) {
    struct Case {
        bool autoGroup;
        int column;
        const wchar_t* separator;
        const wchar_t* group;
        const wchar_t* name;
        const wchar_t* symbol;
        const wchar_t* path;
    };
    // The text after the last separator is the signal's own name and is dropped; each part before
    // it becomes a level marked with \a, and tabs join the levels to the signal's group.
    // Engine.Speed.Value in Drive thus gives Drive, Engine and Speed. A leading separator gives a
    // level with an empty name. A longer separator has to match whole, so X::Y:Z splits once.
    // Column 1 takes the symbol in place of the name. With an empty separator, or grouping
    // switched off, the group comes back unchanged.
    const Case cases[] = {
        {true, 0, L".", L"Drive", L"Engine.Speed.Value", L"", L"Drive\t\aEngine\t\aSpeed"},
        {true, 0, L".", L"", L"A.B", L"", L"\aA"},
        {true, 0, L".", L"", L"A.", L"", L"\aA"},
        {true, 0, L".", L"", L".A", L"", L"\a"},
        {true, 0, L".", L"", L"AB", L"", L""},
        {true, 0, L"::", L"", L"X::Y:Z", L"", L"\aX"},
        {true, 0, L"", L"G", L"A.B", L"", L"G"},
        {true, 1, L"/", L"", L"a/b", L"S/T/U", L"\aS\t\aT"},
        {false, 0, L".", L"X\tY", L"A.B", L"", L"X\tY"},
    };
    for (const Case& c : cases) {
        SignalListCtrlSettings settings(true, true);
        settings.m_autoGroup = c.autoGroup;
        settings.m_autoGroupColumn = c.column;
        settings.m_autoGroupSeparator = c.separator;
        EXPECT_EQ(settings.GetGroupPath(c.group, c.name, c.symbol), c.path) << c.name << " / " << c.symbol;
    }
}

}  // namespace

}  // namespace signal_list_ctrl_settings_test
