// The "FlagList" element: its exact text, the way back through Load, groups
// by id, flags hidden from save and the keys that write them anyway.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "document/ISignalContainer.h"
#include "document/Signal.h"
#include "foundation/TraceTime.h"
#include "foundation/XmlString.h"
#include "platform/user/input.h"
#include "platform/user/simulate.h"
#include "tests/document/SignalTestSupport.h"

namespace flag_list_xml_test {

namespace {

using doc::Flag;
using doc::FlagGroup;
using doc::FlagKind;
using doc::FlagList;

// Gives the text of the element alone, as the list writes it. The keys held at the moment of the
// call can change the result, as a test further down shows.
std::string Saved(const FlagList& list) {
    DM::XmlString writer(false);
    list.Save(writer);
    return writer.GetText();
}

// Loads text into list; the result of Load.
bool LoadInto(FlagList& list, const std::string& text, doc::ISignalContainer* signals = nullptr) {
    DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
    return list.Load(signals, reader);
}

// Adds a visible flag without a description and gives back the pointer, so a test can set the rest
// afterwards. A COLORREF has red in its lowest byte, so the default colour is red.
Flag* Add(FlagList& list, const wchar_t* name, std::int64_t time, FlagKind kind, COLORREF color = 0x0000FF) {
    auto* flag = new Flag(name, time, color, kind, true, L"");
    EXPECT_TRUE(list.Add(flag));
    return flag;
}

// Holds the keys down for its lifetime.
class HeldKeys {
public:
    // Presses the keys in the given order. The list is kept so that the destructor releases
    // exactly those keys; a key left down would change what later saves write.
    explicit HeldKeys(std::vector<int> keys) : m_keys(std::move(keys)) {
        for (int key : m_keys)
            platform::SimulateKey(key, true);
    }
    ~HeldKeys() {
        for (int key : m_keys)
            platform::SimulateKey(key, false);
    }

private:
    std::vector<int> m_keys;
};

// A binary measurement's signal found by its key text.
class Signals : public doc::ISignalContainer {
public:
    doc::Signal* FindSignalByKey(const std::string& key) override {
        // Notes the key before the lookup, so keys that are not found are recorded too, in the
        // order in which Load asks.
        asked.push_back(key);
        auto it = byKey.find(key);
        return it == byKey.end() ? nullptr : it->second;
    }
    std::map<std::string, doc::Signal*> byKey;
    std::vector<std::string> asked;
};

TEST(FlagListXml, SavedTextIsExact) {
    FlagList list;
    // The stored number has red in its highest byte, the reverse of COLORREF: 0x0000FF is saved as
    // 0xFF0000 = 16711680, and 0x123456 below as 0x563412 = 5649426.
    Flag* red = Add(list, L"R", 1, FlagKind::Flag, 0x0000FF);
    red->SetDescription(L"(red cursor)");
    // The & and the angle brackets must be escaped in the text, or the element could not be read
    // back.
    Flag* shading = Add(list, L"Warm & <up>", 2, FlagKind::Shading, 0x123456);
    shading->SetAlpha(128);
    shading->SetDiff(40);
    shading->SetRightOpen(false);
    Flag* start = Add(list, L"Dimension", 3, FlagKind::TimeMeasurement, 0);
    // Time -4 puts this flag first in the list. It is therefore the first member written and
    // carries the group's description and id, while the member at time 3 holds a mere
    // GroupMembership with that id.
    Flag* end = Add(list, L"", -4, FlagKind::TimeMeasurement, 0);
    auto* chain = new FlagGroup;
    start->SetGroup(chain);
    end->SetGroup(chain);
    // Set after the members joined, and equal to the default name of a chain, so GroupName is
    // written empty.
    chain->SetName(L"Chain Dimensioning");
    chain->SetDescription(L"lane");
    Flag* binary = Add(list, L"On signal", 5, FlagKind::BinaryMeasurement, 0xFF0000);
    // A length of -1, meaning none, is still written. No SignalId appears, because no signal is
    // set for this measurement.
    binary->SetDiff(-1);
    binary->SetBkColored(true);
    binary->SetVisible(false);
    EXPECT_EQ(Saved(list),
              "\n<FlagList>"
              "\n\t<TimeMeasurement>"
              "\n\t\t<Name />\n\t\t<Description />\n\t\t<Color>0</Color>\n\t\t<Time>-4</Time>"
              "\n\t\t<Visible>1</Visible>"
              "\n\t\t<GroupName />\n\t\t<GroupDescription>lane</GroupDescription>\n\t\t<GroupId>1</GroupId>"
              "\n\t</TimeMeasurement>"
              "\n\t<Flag>"
              "\n\t\t<Name>R</Name>\n\t\t<Description>(red cursor)</Description>\n\t\t<Color>16711680</Color>"
              "\n\t\t<Time>1</Time>\n\t\t<Visible>1</Visible>"
              "\n\t</Flag>"
              "\n\t<Shading>"
              "\n\t\t<Name>Warm &amp; &lt;up&gt;</Name>\n\t\t<Description />\n\t\t<Color>5649426</Color>"
              "\n\t\t<Alpha>128</Alpha>\n\t\t<Time>2</Time>\n\t\t<Visible>1</Visible>\n\t\t<Diff>40</Diff>"
              "\n\t\t<RightOpen>0</RightOpen>"
              "\n\t</Shading>"
              "\n\t<TimeMeasurement>"
              "\n\t\t<Name />\n\t\t<Description />\n\t\t<Color>0</Color>\n\t\t<Time>3</Time>"
              "\n\t\t<Visible>1</Visible>\n\t\t<GroupMembership>1</GroupMembership>"
              "\n\t</TimeMeasurement>"
              "\n\t<BinaryMeasurement>"
              "\n\t\t<Name>On signal</Name>\n\t\t<Description />\n\t\t<Color>255</Color>\n\t\t<Time>5</Time>"
              "\n\t\t<Visible>0</Visible>\n\t\t<Diff>-1</Diff>\n\t\t<BkColored>1</BkColored>"
              "\n\t</BinaryMeasurement>"
              "\n</FlagList>");
}

TEST(FlagListXml, ListComesBackUnchanged) {
    FlagList list;
    Add(list, L"R", 10, FlagKind::Flag)->SetDescription(L"(red cursor)");
    Add(list, L"B", 20, FlagKind::Flag, 0xFF0000)->SetDescription(L"(blue cursor)");
    Flag* a = Add(list, L"a", 30, FlagKind::Flag, 0x00FF00);
    // Same time as "a". The saved text keeps the order of adding, so Load has to rebuild equal
    // times in that order too.
    Flag* b = Add(list, L"b", 30, FlagKind::Shading, 0x00FF00);
    b->SetDiff(7);
    for (Flag* flag : {a, b})
        flag->SetSelected(true);
    FlagGroup* group = list.GroupSelected().group;
    // The umlauts check that letters beyond ASCII survive saving and loading.
    group->SetDescription(L"Beschreibung äöü");
    // In a group of one kind the members share their visibility. Here a is a flag and b a shading,
    // so a alone is hidden and the group's visibility is mixed, which must come back from the
    // file.
    a->SetVisibleInGroup(false, true);  // mixed kinds: alone
    // Grouping cleared the selection of a and b, so the chain below is made from these two
    // measurements and nothing else.
    for (Flag* flag : {Add(list, L"", 40, FlagKind::TimeMeasurement), Add(list, L"", 45, FlagKind::TimeMeasurement)})
        flag->SetSelected(true);
    list.CreateChainDimensioning();
    const std::string text = Saved(list);

    FlagList loaded;
    ASSERT_TRUE(LoadInto(loaded, text));
    // The new chain kept its name as given; once it has members the default
    // name is stored empty.
    std::string expected = text;
    const std::string given = "<GroupName>Chain Dimensioning</GroupName>";
    ASSERT_NE(expected.find(given), std::string::npos);
    // The one expected difference between the two texts. The rest of the second save must match
    // the first letter by letter.
    expected.replace(expected.find(given), given.size(), "<GroupName />");
    EXPECT_EQ(Saved(loaded), expected);
    ASSERT_EQ(loaded.size(), list.size());
    EXPECT_EQ(loaded.m_redCursor->m_description, L"(red cursor)");
    EXPECT_EQ(loaded.m_blueCursor->m_description, L"(blue cursor)");
    FlagGroup* again = loaded.FindGroupByName(L"Group of Flags");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_description, L"Beschreibung äöü");
    EXPECT_EQ(again->GetMembers().size(), 2u);
    EXPECT_EQ(again->GetVisibility(), Flag::kMixedVisibility);
    FlagGroup* chain = loaded.FindGroupByName(L"Chain Dimensioning");
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetMembers().size(), 2u);  // the measurements had no length
    // Loading numbers the chains itself, so the lane is set without a further call.
    EXPECT_EQ(chain->GetChainNumber(), 1);
    EXPECT_EQ(loaded.GetChainCount(), 1);
}

TEST(FlagListXml, HiddenFromSaveNeedsAllFourKeys) {
    FlagList list;
    Add(list, L"kept", 1, FlagKind::Flag);
    Add(list, L"secret", 2, FlagKind::Flag)->SetHiddenFromSave(true);
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool written;
    };
    // Each of the first three rows lacks at least one key, so the hidden flag must stay out. The
    // last row holds all four.
    const Case cases[] = {
        {"no keys", {}, false},
        {"Ctrl Shift Alt", {VK_CONTROL, VK_SHIFT, VK_MENU}, false},
        {"Ctrl Shift F", {VK_CONTROL, VK_SHIFT, 'F'}, false},
        {"Ctrl Shift Alt F", {VK_CONTROL, VK_SHIFT, VK_MENU, 'F'}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        {
            // The inner block ends right after saving, so the keys are up again before the checks
            // and before the next case.
            HeldKeys held(c.keys);
            text = Saved(list);
        }
        // The ordinary flag is written whatever keys are held. This also shows that an absent
        // "secret" does not come from an empty text.
        EXPECT_NE(text.find("kept"), std::string::npos);
        EXPECT_EQ(text.find("secret") != std::string::npos, c.written);
    }
}

TEST(FlagListXml, AGroupWhoseFirstMemberIsLeftOutKeepsItsOtherMembers) {
    FlagList list;
    // The earliest member is the one that would carry the group's name and id. It is left out, so
    // the next member written, "kept", has to carry them, or "other" would refer to an unknown
    // group.
    Flag* hidden = Add(list, L"secret", 1, FlagKind::Flag);
    hidden->SetHiddenFromSave(true);
    Flag* kept = Add(list, L"kept", 2, FlagKind::Flag);
    Flag* other = Add(list, L"other", 3, FlagKind::Flag);
    for (Flag* flag : {hidden, kept, other})
        flag->SetSelected(true);
    list.GroupSelected();
    FlagList loaded;
    ASSERT_TRUE(LoadInto(loaded, Saved(list)));
    // Two flags come back, both in the group: the hidden one is gone from the list and from the
    // member count.
    ASSERT_EQ(loaded.size(), 2u);
    FlagGroup* group = loaded.FindGroupByName(L"Group of Flags");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMembers().size(), 2u);
}

TEST(FlagListXml, MissingAndOptionalElements) {
    struct Case {
        const char* what;
        const char* element;  // inside <FlagList>
        // What Load returns. False means that something was missing, not that the flag was
        // dropped: each case expects one flag in the list.
        bool result;
        std::size_t flags;
    };
    // A missing signal id, time or group text makes Load return false. A missing right-open
    // element, or a membership in a group that no flag has described, is accepted.
    const Case cases[] = {
        {"a binary measurement without a signal id is still added",
         "<BinaryMeasurement><Name/><Description/><Color>0</Color><Time>1</Time><Visible>1</Visible>"
         "<Diff>5</Diff><BkColored>0</BkColored></BinaryMeasurement>",
         false, 1},
        {"a flag without a time is still added",
         "<Flag><Name>x</Name><Description/><Color>0</Color><Visible>1</Visible></Flag>", false, 1},
        {"a shading without a right-open flag",
         "<Shading><Name/><Description/><Color>0</Color><Time>1</Time><Visible>1</Visible><Diff>5</Diff></Shading>",
         true, 1},
        {"a membership of an unknown group",
         "<Flag><Name>x</Name><Description/><Color>0</Color><Time>1</Time><Visible>1</Visible>"
         "<GroupMembership>9</GroupMembership></Flag>",
         true, 1},
        {"a group id without the group's texts",
         "<Flag><Name>x</Name><Description/><Color>0</Color><Time>1</Time><Visible>1</Visible>"
         "<GroupId>9</GroupId></Flag>",
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlagList list;
        EXPECT_EQ(LoadInto(list, std::string("<FlagList>") + c.element + "</FlagList>"), c.result);
        ASSERT_EQ(list.size(), c.flags);
        const Flag* flag = *list.begin();
        // None of the texts has a RightOpen element, so this checks the default, which holds for
        // each kind of flag here.
        EXPECT_TRUE(flag->IsRightOpen());
        EXPECT_EQ(flag->GetSignal(), nullptr);
        // Not each case leads to a group. Where there is one, it must hold this flag and no other.
        if (flag->GetGroup())
            EXPECT_EQ(flag->GetGroup()->GetMembers().size(), 1u);
    }
    FlagList list;
    // An element of another name at the top is not a flag list at all.
    EXPECT_FALSE(LoadInto(list, "<Other/>"));
}

// A newer program's kind of flag is no point flag at 1970: it goes back as it
// stood, after the flags.
TEST(FlagListXml, AnElementOfAnotherNameIsKeptAndNoFlag) {
    // Has the child elements of a complete flag, so nothing but the element's name can keep it
    // from being read as one. The attribute and the tight spelling of the empty Description show
    // below that it is kept word for word.
    const std::string marker =
        "<Marker at=\"2\"><Name>x</Name><Description/><Color>0</Color><Time>1</Time><Visible>1</Visible></Marker>";
    FlagList list;
    // An unknown element is no error, so Load returns true.
    EXPECT_TRUE(LoadInto(list, "<FlagList>" + marker +
                                   "<Flag><Name>f</Name><Description/><Color>0</Color><Time>5</Time>"
                                   "<Visible>1</Visible></Flag></FlagList>"));
    EXPECT_EQ(list.size(), 1u);
    // The marker stood before the flag and is written after it, unchanged, with <Description/> as
    // it came. The flag is written anew, so its empty element gets a space.
    EXPECT_EQ(Saved(list), "\n<FlagList>\n\t<Flag>\n\t\t<Name>f</Name>\n\t\t<Description />\n\t\t<Color>0</Color>"
                           "\n\t\t<Time>5</Time>\n\t\t<Visible>1</Visible>\n\t</Flag>\n\t" +
                               marker + "\n</FlagList>");
}

// Times a record holds beyond the flags' range are clamped into it, and each
// counts an error.
TEST(FlagListXml, TimesBeyondTheFlagsRangeAreClampedAndCounted) {
    FlagList list;
    // Both values are the ends of the 64-bit range. The time becomes -kMaxTime and the length
    // kMaxTime, so later sums of the two start from limited values.
    EXPECT_FALSE(LoadInto(list, "<FlagList><Shading><Name/><Description/><Color>0</Color>"
                                "<Time>-9223372036854775808</Time><Visible>1</Visible>"
                                "<Diff>9223372036854775807</Diff></Shading></FlagList>"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ((*list.begin())->GetTime(), -DM::kMaxTime);
    EXPECT_EQ((*list.begin())->GetDiff(), DM::kMaxTime);
    FlagList lengths;
    // A negative length is not clamped to 0 but becomes -1, the mark for no length. It makes Load
    // return false as well.
    EXPECT_FALSE(LoadInto(lengths, "<FlagList><Shading><Name/><Description/><Color>0</Color><Time>3</Time>"
                                   "<Visible>1</Visible><Diff>-7</Diff></Shading></FlagList>"));
    ASSERT_EQ(lengths.size(), 1u);
    EXPECT_EQ((*lengths.begin())->GetDiff(), -1) << "no length";
}

TEST(FlagListXml, SignalsAreFoundByTheirKeyText) {
    Signals signals;
    doc::Signal signal(nullptr);  // compared only
    // One of the two keys in the text is known, so a single load shows a link that is made and one
    // that fails.
    signals.byKey["0:3:17"] = &signal;
    const char* text =
        "<FlagList><BinaryMeasurement><Name>Dimension</Name><Description/><Color>0</Color><Time>1</Time>"
        "<Visible>1</Visible><Diff>5</Diff><SignalId>0:3:17</SignalId><BkColored>1</BkColored>"
        "</BinaryMeasurement><BinaryMeasurement><Name/><Description/><Color>0</Color><Time>2</Time>"
        "<Visible>1</Visible><Diff>5</Diff><SignalId>0:3:18</SignalId><BkColored>0</BkColored>"
        "</BinaryMeasurement></FlagList>";
    FlagList list;
    // The key 0:3:18 is unknown to the container, yet Load still returns true and the flag is
    // listed without a signal.
    EXPECT_TRUE(LoadInto(list, text, &signals));
    // Each key is asked for once, in the order of the text, and reaches the container exactly as
    // written there.
    EXPECT_EQ(signals.asked, (std::vector<std::string>{"0:3:17", "0:3:18"}));
    ASSERT_EQ(list.size(), 2u);
    const Flag* found = *list.begin();
    EXPECT_EQ(found->GetSignal(), &signal);
    EXPECT_TRUE(found->IsBkColored());
    EXPECT_EQ(found->GetName(), L"Dimension");
    EXPECT_EQ((*list.rbegin())->GetSignal(), nullptr);
    // Without a container nothing is linked.
    FlagList unlinked;
    // A missing container is no error either: the flags are loaded with their ids left unresolved.
    EXPECT_TRUE(LoadInto(unlinked, text));
    EXPECT_EQ(unlinked.FindBySignal(&signal), nullptr);
}

class FlagListXmlWithSignal : public test::SignalTraceTest {};

TEST_F(FlagListXmlWithSignal, ALinkedSignalIsStoredByItsKey) {
    // Writes a trace with two signals of one source and opens it. The test needs real signals
    // here, since the key comes from the signal itself.
    WriteAndOpen([](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Logger");
        writer.AddSignal(0, 0, L"Speed", test::kInt32Type, 4);
        writer.AddSignal(0, 1, L"Torque", test::kInt32Type, 4);
    });
    doc::Signal& speed = Make(0, 0);
    doc::Signal& torque = Make(0, 1);
    const std::wstring key = speed.GetKey();
    ASSERT_FALSE(key.empty());
    // If the two keys were equal, the checks for the right signal below would prove nothing.
    ASSERT_NE(key, torque.GetKey());
    FlagList list;
    Flag* measurement = Add(list, L"Dimension", 7, FlagKind::BinaryMeasurement);
    measurement->SetSignal(&speed);
    measurement->SetDiff(3);
    const std::string text = Saved(list);
    // Narrows the key letter by letter, which keeps its text as long as it has ASCII characters
    // alone.
    const std::string narrowKey(key.begin(), key.end());
    EXPECT_NE(text.find("<SignalId>" + narrowKey + "</SignalId>"), std::string::npos);

    Signals signals;
    signals.byKey[narrowKey] = &speed;
    const std::wstring torqueKey = torque.GetKey();
    // The second signal can be found as well, so a wrong key in the file would show up as a link
    // to it.
    signals.byKey[std::string(torqueKey.begin(), torqueKey.end())] = &torque;
    FlagList loaded;
    ASSERT_TRUE(LoadInto(loaded, text, &signals));
    EXPECT_EQ(loaded.FindBySignal(&speed), *loaded.begin());
    EXPECT_EQ(loaded.FindByTimeAndSignal(7, &speed)->GetDiff(), 3);
    EXPECT_EQ(loaded.FindBySignal(&torque), nullptr);
    // Saving the loaded list gives the same text, so the link is turned back into the same key.
    EXPECT_EQ(Saved(loaded), text);
}

// Under the sanitizers a refused cursor left in its group is a use of freed
// memory when the group is read.
TEST(FlagListXml, MergedRecordWithAGroupedCursor) {
    // The first "R" is in group 4 together with "partner". The second "R" opens group 5, whose one
    // member is refused because the red cursor is already listed.
    const char* record =
        "<FlagList>"
        "<Flag><Name>R</Name><Description/><Color>0</Color><Time>1</Time><Visible>1</Visible>"
        "<GroupName>Pair</GroupName><GroupDescription/><GroupId>4</GroupId></Flag>"
        "<Flag><Name>R</Name><Description/><Color>0</Color><Time>2</Time><Visible>1</Visible>"
        "<GroupName>Lost</GroupName><GroupDescription/><GroupId>5</GroupId></Flag>"
        "<Flag><Name>partner</Name><Description/><Color>0</Color><Time>3</Time><Visible>1</Visible>"
        "<GroupMembership>4</GroupMembership></Flag>"
        "</FlagList>";
    FlagList incoming;
    // A refused second cursor does not count as an error: Load returns true.
    ASSERT_TRUE(LoadInto(incoming, record));
    EXPECT_EQ(incoming.size(), 2u);  // the second "R" was refused with its group
    FlagList list;
    // Occupies the red slot, so the "R" that comes in from the record is refused in the merge.
    Add(list, L"R", 50, FlagKind::Flag);
    list.Merge(incoming);
    // The list's own cursor and "partner" are left. The group "Pair" came over with "partner" and
    // has lost its other member.
    ASSERT_EQ(list.size(), 2u);
    FlagGroup* pair = list.FindGroupByName(L"Pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->GetMembers().size(), 1u);
    EXPECT_EQ(pair->GetFirstMember()->GetName(), L"partner");
    COLORREF color = 1;
    EXPECT_EQ(pair->GetColor(color), 0u);
    // The cursor in the list stays where it was and does not take over the time 1 of the refused
    // one.
    EXPECT_EQ(list.m_redCursor->GetTime(), 50);
}

}  // namespace

}  // namespace flag_list_xml_test
