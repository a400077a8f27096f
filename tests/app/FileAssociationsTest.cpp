// The file associations in the registry: what registration writes (for the
// current user and the machine), what removal takes, the program's own
// executable names, a refused write or delete, and the desktop's side that
// the association mirror keeps. Each test has a registry and XDG folders of
// its own (the test main's).
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/FileAssociations.h"
#include "platform/shell/association_mirror.h"
#include "platform/shell/xdg_dirs.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"
#include "platform/win32/utf8.h"
#include "tests/support/LaunchNames.h"
#include "tests/support/StandInProgram.h"

namespace file_associations_test {

namespace {

namespace fs = std::filesystem;

const CString kProgram = L"/opt/Orvalen Viewer/orvalen";
const CString kName = L"Orvalen viewer";

// Every key below the root's "SOFTWARE", one line per key and value:
// key, then "name=type:size:data" for each value.
void Dump(HKEY parent, const std::wstring& path, std::wstring& out) {
    HKEY key = nullptr;
    // A key that cannot be opened adds no line, so the dump of a missing tree is empty text and
    // not an error.
    if (::RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    out += path + L"\n";
    // The index counts up until the call reports anything but success. Name length and data size
    // are set afresh in each round, because the call overwrites both with what it found; the first
    // counts characters, the second bytes.
    for (DWORD i = 0;; ++i) {
        wchar_t name[300] = {};
        DWORD nameLength = 300;
        DWORD type = 0;
        std::vector<wchar_t> data(1024, L'\0');
        DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                            &size) != ERROR_SUCCESS)
            break;
        out += L"  " + std::wstring(name) + L"=" + std::to_wstring(type) + L":" + std::to_wstring(size) + L":" +
               data.data() + L"\n";
    }
    // The child names are gathered first and the key is closed before the recursion, so one key at
    // a time is open however deep the tree goes. Each child is opened from the parent handle again
    // by its longer path: "SOFTWARE" and "Classes" give "SOFTWARE\Classes".
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[300] = {};
        DWORD nameLength = 300;
        if (::RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.push_back(name);
    }
    ::RegCloseKey(key);
    for (const std::wstring& child : children)
        Dump(parent, path + L"\\" + child, out);
}

// Two dumps are equal when keys, value names, types, sizes and texts agree and are listed in the
// same order, so one string comparison covers the whole tree.
std::wstring Dump(HKEY root) {
    std::wstring out;
    Dump(root, L"SOFTWARE", out);
    return out;
}

bool Exists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// A null name reads the key's default value. The two markers tell a missing key from a value that
// is missing or not REG_SZ, and both from a stored empty text, which comes back as L"". Without
// the key the function returns early and leaves size as the caller set it.
std::wstring ReadString(HKEY root, const std::wstring& path, LPCWSTR name, DWORD* size = nullptr) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t data[512] = {};
    DWORD type = 0;
    DWORD bytes = sizeof(data);
    const LONG rc = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    ::RegCloseKey(key);
    if (size)
        *size = bytes;
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::wstring(data) : L"<no value>";
}

// The function has to be void for ASSERT_EQ, which leaves this function alone: after a failed
// create the test is marked as failed but runs on. Missing parents are created in the same call,
// so a deep path needs no steps between.
void MakeKey(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    ::RegCloseKey(key);
}

// Refuses every change below "Software\Classes", as a protected key would;
// the mirror's observer comes back when the scope ends.
class RefusedClasses {
public:
    RefusedClasses() { platform::SetRegistryClassesObserver(&Refuse); }
    // Puts the mirror's observer back, whatever was set before the scope. Nested scopes would
    // therefore end the refusal with the inner one.
    ~RefusedClasses() { platform::SetRegistryClassesObserver(platform::shell::ClassesMirrorObserver()); }
    RefusedClasses(const RefusedClasses&) = delete;
    RefusedClasses& operator=(const RefusedClasses&) = delete;

private:
    // The refusal lies in the answer given when after is false; when it is true there is nothing
    // left to refuse, and the answer is success.
    static LONG Refuse(HKEY, bool after) { return after ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; }
};

// A file that cannot be opened reads as empty text, so a search for an expected piece fails the
// test with a message. Binary mode keeps the bytes as written for the exact comparisons.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The variable has to be set: a path cannot be built from the null that getenv gives for an
// unknown name.
fs::path XdgFolder(const char* variable) { return fs::path(std::getenv(variable)); }

const std::wstring kType = L"SOFTWARE\\Classes\\orvalen.Trace";
const std::wstring kApplication = L"SOFTWARE\\Classes\\Applications\\orvalen";
// Ends in a backslash, unlike the two paths above, so an extension is appended directly.
const std::wstring kChoices = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

TEST(FileAssociations, OwnExecutableNames) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
    };
    // The last part of the path decides. Upper case is accepted and kept, and "-2" may follow the
    // name, but "my-" may not stand before it. A folder called orvalen does not count, and a path
    // that ends in a slash has no last part.
    const Case cases[] = {
        {L"/usr/bin/orvalen", L"orvalen"},
        {L"/opt/x/ORVALEN-2", L"ORVALEN-2"},
        {L"/opt/x/Dovrent", L"Dovrent"},
        {L"orvalen", L"orvalen"},
        {L"/opt/orvalen/app_tests", L""},
        {L"/opt/x/my-orvalen", L""},
        {L"/opt/orvalen/", L""},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetOwnExecutableName(c.path), CString(c.name)) << c.path;
    // The program as built carries one of its own names.
    EXPECT_EQ(GetOwnExecutableName(platform::Utf8ToWide(ORV_VIEWER_PROGRAM).c_str()), CString(L"orvalen"));
}

TEST(FileAssociations, RegistrationWritesItsTableAndTwiceIsOnce) {
    ASSERT_TRUE(RegisterFileAssociations(true, kProgram, kName, L"en"));
    // The reference for the second registration: a value that was appended to, retyped or added by
    // the repeat would make the dumps differ.
    const std::wstring once = Dump(HKEY_CURRENT_USER);
    ASSERT_TRUE(RegisterFileAssociations(true, kProgram, kName, L"en"));
    EXPECT_EQ(Dump(HKEY_CURRENT_USER), once);

    // The quotes hold the program's path together, which has a blank in it, and %1 is quoted for
    // the same reason: it stands for the path of the file to open.
    const std::wstring command = L"\"/opt/Orvalen Viewer/orvalen\" \"%1\"";
    struct Value {
        std::wstring key;
        const wchar_t* name;
        std::wstring data;
    };
    // A null name means the key's default value. Below SupportedTypes the extension is the value's
    // name and its data is empty, so these rows depend on ReadString telling an empty text from a
    // missing one.
    const Value values[] = {
        {kType, nullptr, L"Orvalen Trace File"},
        {kType + L"\\DefaultIcon", nullptr, L"/opt/Orvalen Viewer/orvalen,1"},
        {kType + L"\\shell\\open", nullptr, L"Open with Orvalen viewer"},
        {kType + L"\\shell\\open\\command", nullptr, command},
        {L"SOFTWARE\\Classes\\.ovtrace", nullptr, L"orvalen.Trace"},
        {L"SOFTWARE\\Classes\\.ovtrace", L"Content Type", L"application/octet-stream"},
        {L"SOFTWARE\\Classes\\.ovtrace", L"PerceivedType", L"document"},
        {L"SOFTWARE\\Classes\\.ov3trace", nullptr, L"orvalen.Trace"},
        {L"SOFTWARE\\Classes\\.ov3trace", L"Content Type", L"application/octet-stream"},
        {L"SOFTWARE\\Classes\\.ov3trace", L"PerceivedType", L"document"},
        {kApplication, L"FriendlyAppName", L"Orvalen viewer"},
        {kApplication + L"\\shell\\open", L"FriendlyAppName", L"Orvalen viewer"},
        {kApplication + L"\\shell\\open\\command", nullptr, command},
        {kApplication + L"\\SupportedTypes", L".ovtrace", L""},
        {kApplication + L"\\SupportedTypes", L".ov3trace", L""},
    };
    for (const Value& v : values) {
        // Starts at 0, a size no expected text has: even the empty one takes one terminator. A
        // missing key leaves it so and fails the size check too. "document" has 8 characters and
        // needs 9 * sizeof(wchar_t) bytes.
        DWORD size = 0;
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, v.key, v.name, &size), v.data) << v.key << " " << v.name;
        // The whole text and its terminator were stored: the registry hands
        // back sizeof(wchar_t) bytes per character of what it keeps.
        EXPECT_EQ(size, (v.data.size() + 1) * sizeof(wchar_t)) << v.key << " " << v.name;
    }
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, kType)) << "the current user's only";
}

TEST(FileAssociations, TextsFollowTheLanguage) {
    struct Case {
        const wchar_t* language;
        const wchar_t* type;
        const wchar_t* verb;
    };
    // An empty language gives the English texts. The verb joins a translated phrase with the
    // program's name, which stays the same in each language.
    const Case cases[] = {
        {L"de", L"Orvalen-Signalspur", L"\u00D6ffnen mit Orvalen viewer"},
        {L"en", L"Orvalen Trace File", L"Open with Orvalen viewer"},
        {L"", L"Orvalen Trace File", L"Open with Orvalen viewer"},
    };
    // Each case registers over the one before, without a removal between, so the English row also
    // shows that the German texts are replaced.
    for (const Case& c : cases) {
        ASSERT_TRUE(RegisterFileAssociations(true, kProgram, kName, c.language)) << c.language;
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kType, nullptr), c.type) << c.language;
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kType + L"\\shell\\open", nullptr), c.verb) << c.language;
    }
}

TEST(FileAssociations, ForeignProgramNameRemovesTheOldAndWritesNothing) {
    ASSERT_TRUE(RegisterFileAssociations(true, kProgram, kName, L"en"));
    // "viewer" is not one of the program's own names, so the call returns false, yet the type and
    // extension keys written before are gone afterwards. A false result does not mean that the
    // registry is unchanged.
    EXPECT_FALSE(RegisterFileAssociations(true, L"/opt/other/viewer", kName, L"en"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kType));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\.ovtrace"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\Applications\\viewer"));
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, kApplication)) << "the old program's key is not its to take";

    // Removal under that name keeps the Applications key too.
    ASSERT_TRUE(RegisterFileAssociations(true, kProgram, kName, L"en"));
    EXPECT_TRUE(UnregisterFileAssociations(true, L"/opt/other/viewer"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kType));
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, kApplication));
    // With its own name the removal takes the Applications key as well. The type key went in the
    // call before, and finding it gone still counts as success.
    EXPECT_TRUE(UnregisterFileAssociations(true, kProgram));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kApplication));
}

TEST(FileAssociations, RemovalTakesRememberedChoicesOnlyForTheCurrentUser) {
    // Removal reaches further than registration: the table of written values has the first two
    // extensions, while .ov2trace and .trc have to go as well.
    const wchar_t* extensions[] = {L".ovtrace", L".ov3trace", L".ov2trace", L".trc"};
    for (const wchar_t* extension : extensions) {
        // The same choices are planted under both roots, each with a subkey, so what is removed is
        // a tree and not an empty key.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            MakeKey(root, kChoices + extension + L"\\OpenWithList");
        MakeKey(HKEY_CURRENT_USER, std::wstring(L"SOFTWARE\\Classes\\") + extension + L"\\ShellEx");
    }
    // True stands for the current user, false for the machine. Both removals run before the
    // checks, so the choices under the machine's root are still there after a removal that was
    // aimed at that root.
    EXPECT_TRUE(UnregisterFileAssociations(true, kProgram));
    EXPECT_TRUE(UnregisterFileAssociations(false, kProgram));
    for (const wchar_t* extension : extensions) {
        EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kChoices + extension)) << extension;
        EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, kChoices + extension)) << extension;
        EXPECT_FALSE(Exists(HKEY_CURRENT_USER, std::wstring(L"SOFTWARE\\Classes\\") + extension)) << extension;
    }
}

TEST(FileAssociations, DeepTreesGoAndARefusedDeleteEndsWithoutLooping) {
    // Four levels below the type key, and a second branch beside \b, so the delete has to deal
    // with depth and with siblings.
    MakeKey(HKEY_CURRENT_USER, kType + L"\\a\\b\\c\\d");
    MakeKey(HKEY_CURRENT_USER, kType + L"\\a\\b2");
    // A path with a closing backslash has to lead to the same key as one without it.
    EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, (kType + L"\\").c_str()));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kType));
    EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, kType.c_str())) << "a key not there is gone";

    MakeKey(HKEY_CURRENT_USER, kType + L"\\a\\b\\c\\d");
    {
        RefusedClasses refused;
        // A refused delete leaves the subkey where it was. A loop that asked for the first subkey
        // until none was left would never end, so both calls have to give up and return false.
        EXPECT_FALSE(DeleteRegistryTree(HKEY_CURRENT_USER, kType.c_str()));
        EXPECT_FALSE(UnregisterFileAssociations(true, kProgram));
    }
    // The deepest key is looked up, since a delete that works from the leaves upwards would have
    // taken that one first.
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, kType + L"\\a\\b\\c\\d"));
}

TEST(FileAssociations, RefusedWriteFailsTheRegistration) {
    {
        RefusedClasses refused;
        EXPECT_FALSE(RegisterFileAssociations(true, kProgram, kName, L"en"));
    }
    // The marker is "<no value>" and not "<no key>": the type's key can be opened after the failed
    // registration, but no text is stored in it.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kType, nullptr), L"<no value>");
}

TEST(FileAssociations, TheDesktopFollowsAndKeepsAnotherProgramsDefault) {
    const fs::path data = XdgFolder("XDG_DATA_HOME");
    const fs::path list = XdgFolder("XDG_CONFIG_HOME") / "mimeapps.list";
    fs::create_directories(list.parent_path());
    // The unnamed stream is closed at the end of this statement, so the list is on disk before the
    // registration looks at it. An output stream makes no folders, hence the line above.
    std::ofstream(list) << "[Default Applications]\napplication/x-orvalen-trace=other-viewer.desktop;\n";

    ASSERT_TRUE(RegisterFileAssociations(true, kProgram, kName, L"en"));
    const std::string package = Read(data / "mime/packages/orvalen.trace.xml");
    EXPECT_NE(package.find("<glob pattern=\"*.ovtrace\"/>"), std::string::npos) << package;
    const std::string entry = Read(data / "applications/orvalen.trace.desktop");
    // The path is quoted in the Exec line because of its blank; %f is where the desktop puts the
    // one file to open.
    EXPECT_NE(entry.find("Exec=\"/opt/Orvalen Viewer/orvalen\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(Read(list).find("orvalen.trace.desktop"), std::string::npos) << Read(list);

    ASSERT_TRUE(UnregisterFileAssociations(true, kProgram));
    EXPECT_FALSE(fs::exists(data / "applications/orvalen.trace.desktop"));
    // Compared as a whole: the entry that the registration added is out again, and the other
    // program's default came through both calls byte for byte.
    EXPECT_EQ(Read(list), "[Default Applications]\napplication/x-orvalen-trace=other-viewer.desktop;\n");
}

// The desktop starts the registered program on a file through the Exec line
// of the entry the mirror wrote, as GLib reads it (gio launch): whatever the
// program's folder and the file are called, the program itself gets the
// file, and no other program starts (not even on an executable file).
TEST(FileAssociations, TheDesktopStartsTheProgramOnTheFileWhateverItsFolderIsCalled) {
    const std::optional<fs::path> gio = platform::shell::FindInPath("gio");
    if (!gio)
        GTEST_SKIP() << "GLib's gio is not installed (scripts/install-deps adds libglib2.0-bin)";
    const fs::path root = XdgFolder("XDG_DATA_HOME").parent_path() / "programs";
    fs::create_directories(root / "traces");
    // A copy of the shared table, so the names that matter just to a desktop entry can be added
    // for this test.
    std::vector<test::LaunchNames> cases(std::begin(test::kLaunchNames), std::end(test::kLaunchNames));
    // A desktop entry's Exec line also carries these; an executable file stays a file.
    for (const char* folder : {"back\\slash", "ends in\\", "two\nlines"})
        cases.push_back({folder, "my run.ovtrace"});
    // A percent sign starts a field code in an Exec line, so one in a folder's name must not be
    // taken for such a code.
    cases.push_back({"p%=q", "script.ovtrace"});
    for (const test::LaunchNames& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " / " + c.file);
        const fs::path trace = root / "traces" / c.file;
        // The trace is itself a shell script. If it were run and not handed over, it would leave a
        // file behind, and the check at the end of the loop looks for that file.
        std::ofstream(trace) << "#!/bin/sh\ntouch \"" << (root / "pwned").string() << "\"\n";
        fs::permissions(trace, fs::perms::owner_all);  // as every file on a FAT stick is
        const test::StandInProgram program(root / c.folder / "orvalen");
        ASSERT_TRUE(RegisterFileAssociations(true, platform::Utf8ToWide(program.Path().string()).c_str(), kName, L"en"));
        const fs::path entry = XdgFolder("XDG_DATA_HOME") / "applications/orvalen.trace.desktop";
        HANDLE launch = platform::StartProcess(gio->string(), {"gio", "launch", entry.string(), trace.string()}, "");
        ASSERT_NE(launch, nullptr);
        EXPECT_EQ(::WaitForSingleObject(launch, 20000), WAIT_OBJECT_0);
        // Preset to 1, so a failed query of the exit code cannot pass for a successful launch.
        DWORD code = 1;
        ::GetExitCodeProcess(launch, &code);
        ::CloseHandle(launch);
        EXPECT_EQ(code, 0u) << Read(entry);
        // Exactly one argument, the whole path: "my run.ovtrace" split at its blank would arrive
        // as two.
        EXPECT_EQ(program.Arguments(), std::vector<std::string>{trace.string()}) << Read(entry);
        EXPECT_FALSE(fs::exists(root / "pwned"));
        EXPECT_EQ(Read(entry).find("env "), std::string::npos) << Read(entry);
    }
    EXPECT_TRUE(UnregisterFileAssociations(true, kProgram));
    // is_empty throws for a folder that does not exist, so the folder itself has to be there
    // still, with nothing in it.
    EXPECT_TRUE(fs::is_empty(XdgFolder("XDG_DATA_HOME") / "orvalen/programs")) << "no link outlives its entry";
}

}  // namespace

}  // namespace file_associations_test
