/*
 * Checks that file associations written to the registry under SOFTWARE\Classes come out on disk as
 * a desktop entry, a MIME package and lines in mimeapps.list. A test first makes a PrivateDesktop,
 * through which it finds the files, then calls Register, which sends a table of values through
 * SetString and stops at the first error. Unregister deletes the key trees again, and the tests
 * then look at what is left, above all at text the user wrote. Results for HKEY_CURRENT_USER are
 * looked for under data and config, those for HKEY_LOCAL_MACHINE under system-data and
 * system-config.
 */
#include "PrivateDesktop.h"

#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace platform_association_mirror_test {

namespace {

// Makes the key if need be and writes one string value; a null name sets the key's default value.
// An error from either step is returned as it is, which is how a failed mirror reaches the tests.
LONG SetString(HKEY root, const std::wstring& key, LPCWSTR name, const std::wstring& data) {
    HKEY opened = nullptr;
    LONG rc = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The size is in bytes with the terminator counted: the 13 characters of orvalen.Trace give
    // (13 + 1) * 2 = 28.
    rc = RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * 2));
    // The key is closed whether or not the write worked, so the write's code is kept in rc until
    // then.
    RegCloseKey(opened);
    return rc;
}

// What the integration page writes for a program (its registration table).
LONG Register(HKEY root, const std::wstring& program) {
    // The quotes keep a program path with spaces in one piece. The %1 for the opened file is
    // expected to turn into %f in the desktop entry.
    const std::wstring command = L"\"" + program + L"\" \"%1\"";
    // The trailing backslash lets the rows below append a subkey directly; the first row uses the
    // path as it stands.
    const std::wstring type = L"SOFTWARE\\Classes\\orvalen.Trace\\";
    // Rows are written in this order, and a failure leaves the earlier ones in place.
    for (auto [key, name, data] : std::vector<std::tuple<std::wstring, LPCWSTR, std::wstring>>{
             {type, nullptr, L"Orvalen Trace File"},
             {type + L"DefaultIcon", nullptr, program + L",1"},
             {type + L"shell\\open", nullptr, L"Open with Orvalen viewer"},
             {type + L"shell\\open\\command", nullptr, command},
             {L"SOFTWARE\\Classes\\.ovtrace", nullptr, L"orvalen.Trace"},
             {L"SOFTWARE\\Classes\\.ovtrace", L"Content Type", L"application/octet-stream"},
             {L"SOFTWARE\\Classes\\.ov3trace", nullptr, L"orvalen.Trace"},
             {L"SOFTWARE\\Classes\\Applications\\orvalen.exe\\shell\\open\\command", nullptr, command},
         })
        if (LONG rc = SetString(root, key, name, data); rc != ERROR_SUCCESS)
            return rc;
    return ERROR_SUCCESS;
}

// Goes through the whole list even after a failure and returns the last real error. A missing key
// counts as success, because .ov2trace and .trc are in the list though Register does not write
// them.
LONG Unregister(HKEY root) {
    LONG result = ERROR_SUCCESS;
    for (LPCWSTR name : {L"orvalen.Trace", L".ovtrace", L".ov3trace", L".ov2trace", L".trc", L"Applications\\orvalen.exe"}) {
        LONG rc = RegDeleteTreeW(root, (std::wstring(L"SOFTWARE\\Classes\\") + name).c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            result = rc;
    }
    return result;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(AssociationMirrorTest, RegistrationAppearsInTheDesktopsFormAndRemovalTakesOnlyItsOwn) {
    PrivateDesktop desktop;
    // The space forces quotes around the path in the Exec line and the dollar sign forces
    // escaping: $1 must appear in the file with two backslashes before it.
    const std::string program = desktop.Path("opt/Orvalen Viewer/orvalen$1.exe").string();
    desktop.Write("data/applications/firefox.desktop", "[Desktop Entry]\nType=Application\nExec=firefox %u\n");
    // The comment and the existing default show whether the new lines are merged into the file or
    // replace it.
    desktop.Write("config/mimeapps.list", "# the user's own\n[Default Applications]\ntext/html=firefox.desktop;\n");

    ASSERT_EQ(Register(HKEY_CURRENT_USER, platform::Utf8ToWide(program)), ERROR_SUCCESS);
    std::string entry = desktop.Read("data/applications/orvalen.trace.desktop");
    EXPECT_TRUE(Contains(entry, "\nExec=\"" + desktop.Path("opt/Orvalen Viewer/orvalen\\\\$1.exe").string() + "\" %f\n"))
        << entry;
    EXPECT_TRUE(Contains(entry, "\nMimeType=application/x-orvalen-trace;\n"));
    EXPECT_TRUE(Contains(entry, "\nName=Orvalen Trace File\n"));
    std::string package = desktop.Read("data/mime/packages/orvalen.trace.xml");
    EXPECT_TRUE(Contains(package, "<mime-type type=\"application/x-orvalen-trace\">"));
    EXPECT_TRUE(Contains(package, "<glob pattern=\"*.ovtrace\"/>"));
    EXPECT_TRUE(Contains(package, "<glob pattern=\"*.ov3trace\"/>"));
    std::string list = desktop.Read("config/mimeapps.list");
    // The new default goes directly below the existing heading, ahead of the user's line, and the
    // comment above stays.
    EXPECT_TRUE(Contains(list, "# the user's own\n[Default Applications]\napplication/x-orvalen-trace=orvalen.trace.desktop;\n"
                               "text/html=firefox.desktop;\n")) << list;
    // This group was not in the file before, so registering has to add it.
    EXPECT_TRUE(Contains(list, "[Added Associations]\napplication/x-orvalen-trace=orvalen.trace.desktop;\n")) << list;

    // Registering again changes nothing.
    ASSERT_EQ(Unregister(HKEY_CURRENT_USER), ERROR_SUCCESS);
    ASSERT_EQ(Register(HKEY_CURRENT_USER, platform::Utf8ToWide(program)), ERROR_SUCCESS);
    // Whole files are compared, so a second round must give the same order and the same escapes,
    // with no line doubled.
    EXPECT_EQ(desktop.Read("data/applications/orvalen.trace.desktop"), entry);
    EXPECT_EQ(desktop.Read("config/mimeapps.list"), list);

    ASSERT_EQ(Unregister(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("data/applications/orvalen.trace.desktop")));
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("data/mime/packages/orvalen.trace.xml")));
    EXPECT_TRUE(std::filesystem::exists(desktop.Path("data/applications/firefox.desktop")));
    // Both the added default line and the added group must be gone, which brings back the exact
    // text written at the start.
    EXPECT_EQ(desktop.Read("config/mimeapps.list"), "# the user's own\n[Default Applications]\ntext/html=firefox.desktop;\n")
        << "no empty group left behind";
}

TEST(AssociationMirrorTest, FilesAreMadeThroughTheUmaskAndKeepTheModeTheyHad) {
    PrivateDesktop desktop;
    // A mask of 077 leaves a new file only its owner's bits, for example 0666 & ~077 = 0600. The
    // chmod below is not subject to the mask, so it can set 0640.
    test::ScopedUmask privateFiles(077);
    // The group holds a comment and no association, so after removal it would be easy to take for
    // an empty group.
    desktop.Write("config/mimeapps.list", "[Added Associations]\n# the user's own note\n");
    ::chmod(desktop.Path("config/mimeapps.list").c_str(), 0640);
    ASSERT_EQ(Register(HKEY_CURRENT_USER, L"/opt/orvalen/orvalen.exe"), ERROR_SUCCESS);
    EXPECT_EQ(desktop.Mode("data/applications/orvalen.trace.desktop"), 0600);
    EXPECT_EQ(desktop.Mode("data/mime/packages/orvalen.trace.xml"), 0600);
    // 0640 is not what the mask would give a new file, so this fails if rewriting the list loses
    // its earlier mode.
    EXPECT_EQ(desktop.Mode("config/mimeapps.list"), 0640);

    ASSERT_EQ(Unregister(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(desktop.Mode("config/mimeapps.list"), 0640);
    EXPECT_EQ(desktop.Read("config/mimeapps.list"), "[Added Associations]\n# the user's own note\n")
        << "a group with the user's comment stays";
    // With the list gone, registering has to create it, and now the mask decides its mode.
    std::filesystem::remove(desktop.Path("config/mimeapps.list"));
    ASSERT_EQ(Register(HKEY_CURRENT_USER, L"/opt/orvalen/orvalen.exe"), ERROR_SUCCESS);
    EXPECT_EQ(desktop.Mode("config/mimeapps.list"), 0600);
    ASSERT_EQ(Unregister(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

// The user's default is for the very type being registered. It must win over the new program,
// which is then only listed among the added associations.
TEST(AssociationMirrorTest, DefaultTheUserChoseForTheTypeIsKept) {
    PrivateDesktop desktop;
    desktop.Write("config/mimeapps.list", "[Default Applications]\napplication/x-orvalen-trace=other-viewer.desktop;\n");
    ASSERT_EQ(Register(HKEY_CURRENT_USER, L"/opt/orvalen/orvalen.exe"), ERROR_SUCCESS);
    std::string list = desktop.Read("config/mimeapps.list");
    EXPECT_TRUE(Contains(list, "application/x-orvalen-trace=other-viewer.desktop;\n")) << list;
    EXPECT_TRUE(Contains(list, "[Added Associations]\napplication/x-orvalen-trace=orvalen.trace.desktop;\n")) << list;
    // A path without special characters is written without quotes, unlike the one in the first
    // test.
    EXPECT_TRUE(Contains(desktop.Read("data/applications/orvalen.trace.desktop"), "Exec=/opt/orvalen/orvalen.exe %f\n"));

    ASSERT_EQ(Unregister(HKEY_CURRENT_USER), ERROR_SUCCESS);
    list = desktop.Read("config/mimeapps.list");
    EXPECT_TRUE(Contains(list, "application/x-orvalen-trace=other-viewer.desktop;\n")) << list;
    // Searches the whole list, so no group may still name the removed entry.
    EXPECT_FALSE(Contains(list, "orvalen.trace.desktop")) << list;
}

// The outcome depends on who runs the test: an ordinary user is refused and nothing is written,
// while the superuser gets the files in the system folders.
TEST(AssociationMirrorTest, MachineWideAssociationsAreTheSuperusers) {
    PrivateDesktop desktop;
    LONG rc = Register(HKEY_LOCAL_MACHINE, L"/opt/orvalen/orvalen.exe");
    if (geteuid() != 0) {
        EXPECT_EQ(rc, ERROR_ACCESS_DENIED);
        EXPECT_FALSE(std::filesystem::exists(desktop.Path("system-data/applications/orvalen.trace.desktop")));
        return;
    }
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(desktop.Path("system-data/applications/orvalen.trace.desktop")));
    EXPECT_TRUE(std::filesystem::exists(desktop.Path("system-data/mime/packages/orvalen.trace.xml")));
    EXPECT_TRUE(Contains(desktop.Read("system-config/mimeapps.list"),
                         "application/x-orvalen-trace=orvalen.trace.desktop;"));
    // A machine-wide registration must not also write to the user's own folder.
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("data/applications/orvalen.trace.desktop")));
    ASSERT_EQ(Unregister(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("system-data/applications/orvalen.trace.desktop")));
}

TEST(AssociationMirrorTest, MirrorThatCannotBeWrittenFailsTheRegistryCall) {
    PrivateDesktop desktop;
    // A file where the applications folder should be: no entry can be written there.
    desktop.Write("data/applications", "not a folder");
    // Register returns the first error it meets, so it does not matter which of its writes notices
    // the blocked folder.
    EXPECT_NE(Register(HKEY_CURRENT_USER, L"/opt/orvalen/orvalen.exe"), ERROR_SUCCESS);
}

}  // namespace

}  // namespace platform_association_mirror_test
