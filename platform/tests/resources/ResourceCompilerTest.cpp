// The resource compiler, in-process: binary layouts, resources read from
// files, the preprocessor, and errors that name their line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/compiler/compiler.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/resource.h"

namespace platform_resource_compiler_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A folder of its own for the files a script names, removed afterwards.
class ResourceCompiler : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of pattern and
    // not a constant. m_folder takes the name after the call, once the folder exists.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-rc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    // The modules are released before their files are deleted with the folder.
    void TearDown() override {
        for (HMODULE module : m_modules)
            FreeLibrary(module);
        fs::remove_all(m_folder);
    }

    void WriteFile(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the compiler or loader can read the whole file straight afterwards. Binary mode keeps
        // the bytes as given.
        std::ofstream(m_folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
    }

    // Compiles the script into a module file and loads it as data.
    HMODULE Module(const std::string& script, const platform::rc::CompileOptions& options = {}) {
        // m_folder is passed as the place where files named by the script are looked up, so a test
        // must write those files before it calls Module. A script error leaves here as a
        // CompileError, and nothing is loaded.
        Bytes image = platform::rc::BuildImage(platform::rc::CompileText(script, options, m_folder).resources);
        // Earlier modules stay loaded until TearDown, so a further one in the same test needs a
        // file name of its own: module0.res, then module1.res.
        const std::string name = "module" + std::to_string(m_modules.size()) + ".res";
        WriteFile(name, image);
        HMODULE module = LoadLibraryExW((m_folder / name).wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // A fatal ASSERT cannot be used here because it returns without a value, and this function
        // returns a handle.
        EXPECT_NE(module, nullptr);
        m_modules.push_back(module);
        return module;
    }

    // Takes the type before the name, the reverse of FindResourceW. A missing resource gives empty
    // bytes, so a comparison with expected bytes fails without touching a null pointer. The result
    // is a copy and does not depend on the module staying loaded.
    static Bytes Data(HMODULE module, LPCWSTR type, LPCWSTR name) {
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        return Bytes(data, data + SizeofResource(module, found));
    }

    // Writes the low byte first, the order used in resource data, whatever the byte order of the
    // machine: 0x4090 becomes 0x90, 0x40.
    static Bytes Words(std::initializer_list<std::uint16_t> words) {
        Bytes bytes;
        for (std::uint16_t w : words) {
            bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        return bytes;
    }

    // A missing string has length 0 and so gives an empty text, which the tests use to check that
    // an id is not defined.
    static std::wstring Text(HMODULE module, UINT id) {
        wchar_t buffer[256];
        return std::wstring(buffer, static_cast<std::size_t>(LoadStringW(module, id, buffer, 256)));
    }

    fs::path m_folder;
    // Handles that TearDown must free; the size also numbers the next module file.
    std::vector<HMODULE> m_modules;
};

TEST_F(ResourceCompiler, MenusAcceleratorsAndToolbarsHaveTheirDocumentedBytes) {
    struct Case {
        const char* script;
        LPCWSTR type;
        // The exact bytes, so that stray padding or a missing end flag fails as well. A toolbar
        // holds version 1, the button size, the entry count and then the ids, with 0 for a
        // separator.
        Bytes expected;
    };
    // An accelerator takes four words: flags, key, command and padding. "^C" is stored as control
    // character 3, and "z" with VIRTKEY as the key code 'Z'. Flags add up: VIRTKEY 1, SHIFT 4 and
    // CONTROL 8 give 0x0D; the last entry has VIRTKEY 1, NOINVERT 2, ALT 0x10 and the end mark
    // 0x80, together 0x93. In the menu 0x0028 is checked (8) plus menu bar break (0x20), and
    // 0x4090 is help, end and popup. A popup has no id word, so its text follows its flags
    // directly.
    const Case cases[] = {
        {R"(1 ACCELERATORS
            BEGIN
                "^C", 100
                "a", 101
                VK_F5, 102, VIRTKEY
                "z", 103, VIRTKEY, CONTROL, SHIFT
                VK_DELETE, 104, VIRTKEY, ALT, NOINVERT
            END)",
         RT_ACCELERATOR,
         Words({0x00, 3, 100, 0, 0x00, 'a', 101, 0, 0x01, 0x74, 102, 0, 0x0D, 'Z', 103, 0, 0x93, 0x2E, 104, 0})},
        {R"(1 MENU
            BEGIN
                MENUITEM "A", 1, CHECKED, MENUBARBREAK
                POPUP "H", HELP
                BEGIN
                    MENUITEM "B", 2
                END
            END)",
         RT_MENU, Words({0, 0, 0x0028, 1, 'A', 0, 0x4090, 'H', 0, 0x0080, 2, 'B', 0})},
        {"1 TOOLBAR 16, 15 BEGIN BUTTON 100 SEPARATOR BUTTON 101 END", RT_TOOLBAR, Words({1, 16, 15, 3, 100, 0, 101})},
        {"1 RCDATA \"data.bin\"", RT_RCDATA, Bytes{0, 1, 2, 255}},
    };
    // Must exist before the loop, because the last script names it and the compiler reads it while
    // compiling.
    WriteFile("data.bin", Bytes{0, 1, 2, 255});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each script is compiled into a module of its own, which is why all of them can use
        // ordinal 1.
        EXPECT_EQ(Data(Module(c.script), c.type, MAKEINTRESOURCEW(1)), c.expected);
    }
}

TEST_F(ResourceCompiler, VersionResourceHasTheDocumentedLayout) {
    HMODULE module = Module(R"(
        VS_VERSION_INFO VERSIONINFO
            FILEVERSION 1, 2, 3, 4
        BEGIN
            BLOCK "StringFileInfo"
            BEGIN
                BLOCK "040904b0"
                BEGIN
                    VALUE "ProductName", "X 1.2"
                END
            END
        END)");
    Bytes data = Data(module, RT_VERSION, MAKEINTRESOURCEW(1));
    // The fixed part ends at byte 92: three header words (6) and the key of 15 letters with its
    // terminator (32) make 38, padded to 40, and the fixed information adds 52. The check is fatal
    // because word() indexes without a bounds check.
    ASSERT_GE(data.size(), 92u);
    // Joins two bytes, low one first, so the checks can name byte offsets without caring about
    // alignment.
    const auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)); };
    EXPECT_EQ(word(0), data.size());  // wLength: the whole resource, no trailing padding
    EXPECT_EQ(word(2), 52);           // wValueLength: VS_FIXEDFILEINFO
    EXPECT_EQ(word(4), 0);            // binary
    // Compares 32 bytes: the 15 letters of the key and its terminator, two bytes each.
    EXPECT_EQ(std::memcmp(data.data() + 6, Words({'V', 'S', '_', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '_', 'I', 'N',
                                                   'F', 'O', 0}).data(), 32),
              0);
    EXPECT_EQ(word(40) | (word(42) << 16), 0xFEEF04BDu);  // the value starts 32-bit aligned
    EXPECT_EQ(word(48) | (word(50) << 16), 0x00010002u);  // dwFileVersionMS
    EXPECT_EQ(word(52) | (word(54) << 16), 0x00030004u);
    // The first child (StringFileInfo) right after the fixed information.
    EXPECT_EQ(word(92 + 4), 1);
    // StringFileInfo is the sole child here, so its own length, counted from byte 92, must reach
    // exactly to the end of the resource.
    EXPECT_EQ(92u + word(92), data.size());
}

TEST_F(ResourceCompiler, BitmapsIconsCursorsAndCustomTypesComeFromTheirFiles) {
    // A 1x1 bitmap file: file header, BITMAPINFOHEADER (40 bytes), one pixel row.
    Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    // Fields sit at fixed offsets: size at 0, width at 4, height at 8, planes at 12 and bits per
    // pixel at 14. At 24 bits the pixel takes three bytes and its row is padded to four, so the
    // file has 14 + 40 + 4 = 58 bytes and the pixels start at 54, as its header says.
    Bytes info(40, 0);
    info[0] = 40, info[4] = 1, info[8] = 1, info[12] = 1, info[14] = 24;
    bmp.insert(bmp.end(), info.begin(), info.end());
    bmp.insert(bmp.end(), {0x10, 0x20, 0x30, 0});
    WriteFile("pixel.bmp", bmp);
    // An icon file with two images and a cursor file with one; images are DIBs.
    const auto dib = [](std::uint8_t bits, std::uint8_t fill) {
        // Forty bytes of header and eight of image data. The distinct fill lets the checks tell
        // the images apart and notice bytes that were changed or shifted.
        Bytes image(48, fill);
        // The three zeros clear the fill from the upper bytes of the header size, so that it reads
        // as 40.
        image[0] = 40, image[1] = image[2] = image[3] = 0;
        image[14] = bits, image[15] = 0;
        return image;
    };
    const Bytes small = dib(4, 0xAA), large = dib(32, 0xBB), pointer = dib(1, 0xCC);
    // Reserved word 0, type 1 for icons, two images.
    Bytes ico = {0, 0, 1, 0, 2, 0};
    // A file entry has 16 bytes: width, height, colours, a reserved byte, planes, bits, data size
    // and file offset. Two entries after the 6-byte header put the first image at 6 + 32 = 38 and
    // the second at 38 + 48 = 86.
    ico.insert(ico.end(), {16, 16, 16, 0, 1, 0, 4, 0, 48, 0, 0, 0, 38, 0, 0, 0});
    ico.insert(ico.end(), {32, 32, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 86, 0, 0, 0});
    ico.insert(ico.end(), small.begin(), small.end());
    ico.insert(ico.end(), large.begin(), large.end());
    WriteFile("two.ico", ico);
    // Type 2 marks a cursor file. Its entry holds the hot spot 5, 7 where an icon has planes and
    // bits, and the single image starts at 6 + 16 = 22.
    Bytes cur = {0, 0, 2, 0, 1, 0, 32, 32, 2, 0, 5, 0, 7, 0, 48, 0, 0, 0, 22, 0, 0, 0};
    cur.insert(cur.end(), pointer.begin(), pointer.end());
    WriteFile("arrow.cur", cur);
    WriteFile("logo.png", Bytes{0x89, 'P', 'N', 'G'});
    WriteFile("page.htm", Bytes{'<', 'p', '>'});

    HMODULE module = Module(R"(
        10 BITMAP "pixel.bmp"
        11 ICON "two.ico"
        12 CURSOR "arrow.cur"
        13 PNG "logo.png"
        Logo PNG DISCARDABLE "logo.png"
        14 HTML "page.htm")");

    // The resource leaves out the 14-byte file header and starts with the BITMAPINFOHEADER.
    EXPECT_EQ(Data(module, RT_BITMAP, MAKEINTRESOURCEW(10)), Bytes(bmp.begin() + 14, bmp.end()));

    // The icon group names its images by the ordinals they got, 1 and 2.
    Bytes group = Words({0, 1, 2});
    // A group entry has 14 bytes, two fewer than in the file: the four-byte file offset gives way
    // to the two-byte ordinal of the image.
    group.insert(group.end(), {16, 16, 16, 0, 1, 0, 4, 0, 48, 0, 0, 0, 1, 0});
    group.insert(group.end(), {32, 32, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 2, 0});
    EXPECT_EQ(Data(module, RT_GROUP_ICON, MAKEINTRESOURCEW(11)), group);
    EXPECT_EQ(Data(module, RT_ICON, MAKEINTRESOURCEW(1)), small);
    EXPECT_EQ(Data(module, RT_ICON, MAKEINTRESOURCEW(2)), large);

    // A cursor image starts with its hot spot; the group gives width, double height, planes, bits.
    Bytes cursorGroup = Words({0, 2, 1, 32, 64, 1, 1});
    // The size is 52 because the 48-byte image gains four bytes of hot spot. The ordinal is 3
    // since the numbering runs on from the two icon images. The group says one plane although that
    // field of the DIB holds nothing but fill.
    cursorGroup.insert(cursorGroup.end(), {52, 0, 0, 0, 3, 0});
    EXPECT_EQ(Data(module, RT_GROUP_CURSOR, MAKEINTRESOURCEW(12)), cursorGroup);
    // The hot spot moves from the file's directory entry into two words ahead of the otherwise
    // unchanged image.
    Bytes cursorImage = Words({5, 7});
    cursorImage.insert(cursorImage.end(), pointer.begin(), pointer.end());
    EXPECT_EQ(Data(module, RT_CURSOR, MAKEINTRESOURCEW(3)), cursorImage);

    // Custom types and names are texts that ignore case; "#13" names ordinal 13.
    const Bytes png = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(Data(module, L"PNG", MAKEINTRESOURCEW(13)), png);
    EXPECT_EQ(Data(module, L"png", L"#13"), png);
    // The script writes the name as Logo and adds DISCARDABLE; neither the case nor the option may
    // change what is found.
    EXPECT_EQ(Data(module, L"Png", L"LOGO"), png);
    EXPECT_EQ(Data(module, RT_HTML, MAKEINTRESOURCEW(14)), (Bytes{'<', 'p', '>'}));
    // A missing resource says what is missing: its type, or its name in a type there is.
    struct Missing {
        LPCWSTR type;
        LPCWSTR name;
        DWORD error;
    };
    // The first two types exist but lack the name. The last case asks for ordinal 13, which exists
    // under PNG, and still has to report the type, because no RCDATA is in the module.
    const Missing missing[] = {
        {RT_BITMAP, L"logo", ERROR_RESOURCE_NAME_NOT_FOUND},
        {L"PNG", MAKEINTRESOURCEW(99), ERROR_RESOURCE_NAME_NOT_FOUND},
        {L"JPEG", L"LOGO", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {RT_RCDATA, MAKEINTRESOURCEW(13), ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Missing& m : missing) {
        // Clears the code so that an error left by an earlier lookup cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(FindResourceW(module, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
}

TEST_F(ResourceCompiler, LanguagesAreKeptApartAndChosenInTheDefaultOrder) {
    // The LANGUAGE statement covers what follows it, while the one inside the second table covers
    // that table. String 1 can therefore be defined twice, and German comes first in the script,
    // so a lookup that took the first entry would answer "Datei".
    HMODULE module = Module(R"(
        LANGUAGE LANG_GERMAN, SUBLANG_GERMAN
        STRINGTABLE BEGIN 1 "Datei" END
        STRINGTABLE LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US BEGIN 1 "File" END)");
    EXPECT_EQ(Text(module, 1), L"File");  // US English before other languages
    // Name 1 is the bundle with ids 0 to 15, since a string's bundle is id / 16 + 1.
    for (WORD language : {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)})
        EXPECT_NE(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(1), language), nullptr) << language;
    // Asking for a particular language is exact: US English is not handed out in place of UK
    // English.
    EXPECT_EQ(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK)),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
    // Bundle 9 exists in no language, so the missing name is reported and not the missing
    // language.
    EXPECT_EQ(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(9), MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(ResourceCompiler, PreprocessorHonoursDefinesConditionsAndIncludes) {
    WriteFile("ids.h", Bytes{'#', 'd', 'e', 'f', 'i', 'n', 'e', ' ', 'I', 'D', 'S', '_', 'A', ' ', '1', '0', '\n'});
    platform::rc::CompileOptions options;
    // Covers a number, a quoted text and a name without a value, which has to count as defined.
    options.defines = {"LEVEL=2", "GREETING=\"hello\"", "FLAG"};
    // IDS_A is 10, so IDS_B is 11 and TWICE is (10 + 1) * 2 = 22; losing the parentheses in the
    // expansion would give 12. LEVEL is 2, which selects the #if branch, and the true #elif after
    // it must then stay out. After #undef, id 30 may not appear. 0x10 | 1 gives 17, and -(-5)
    // gives 5.
    HMODULE module = Module(R"(
        #include "ids.h"
        #include <windows.h>
        #define IDS_B (IDS_A + 1)
        #define TWICE IDS_B * 2
        STRINGTABLE
        BEGIN
            IDS_A   GREETING ", " "world"
        #if defined(FLAG) && LEVEL > 1
            IDS_B   "level two"
        #elif LEVEL
            IDS_B   "wrong branch"
        #else
            IDS_B   "wrong branch"
        #endif
        #ifndef FLAG
            TWICE   "not defined"
        #else
            TWICE   "twenty-two"
        #endif
        #undef FLAG
        #ifdef FLAG
            30      "undefined again"
        #endif
            0x10 | 1, "seventeen"   /* a comment */
            -(-5)   "five"          // another
            31      "tab\there ""quoted"" \x263A"
        END
        1 DIALOGEX 0, 0, 10, 10
        BEGIN
            CONTROL "", 1, "Button", BS_AUTOCHECKBOX | NOT WS_VISIBLE | WS_TABSTOP, 0, 0, 1, 1
        END)",
                            options);
    // The expanded macro and the two literals after it join into one text.
    EXPECT_EQ(Text(module, 10), L"hello, world");
    EXPECT_EQ(Text(module, 11), L"level two");
    EXPECT_EQ(Text(module, 22), L"twenty-two");
    EXPECT_EQ(Text(module, 30), L"");
    EXPECT_EQ(Text(module, 17), L"seventeen");
    EXPECT_EQ(Text(module, 5), L"five");
    // A doubled quote stands for one quote character, and \x263A for one UTF-16 unit.
    EXPECT_EQ(Text(module, 31), L"tab\there \"quoted\" \u263A");
    Bytes bytes = Data(module, RT_DIALOG, MAKEINTRESOURCEW(1));
    platform::DialogTemplate dialog;
    // Reads the compiled bytes back with the platform's own dialog reader, so the style can be
    // checked as a field and not by its offset.
    ASSERT_TRUE(platform::ReadDialogTemplate(bytes.data(), bytes.size(), &dialog));
    ASSERT_EQ(dialog.items.size(), 1u);
    // WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP: WS_VISIBLE taken away.
    EXPECT_EQ(dialog.items[0].style, 0x40010003u);
    EXPECT_EQ(dialog.items[0].windowClass.ordinal, 0x80);  // "Button" is the predefined class
}

// Each control keyword gives its control the documented default style
// (besides WS_CHILD | WS_VISIBLE).
TEST_F(ResourceCompiler, ControlKeywordsHaveTheirDefaultStyles) {
    HMODULE module = Module(R"(
        1 DIALOGEX 0, 0, 100, 100
        BEGIN
            LTEXT "t", 1, 0, 0, 1, 1
            PUSHBUTTON "p", 2, 0, 0, 1, 1
            GROUPBOX "g", 3, 0, 0, 1, 1
            CHECKBOX "c", 4, 0, 0, 1, 1
            RADIOBUTTON "r", 5, 0, 0, 1, 1
            AUTORADIOBUTTON "a", 6, 0, 0, 1, 1
            EDITTEXT 7, 0, 0, 1, 1
            LISTBOX 8, 0, 0, 1, 1
        END)");
    // In the order of the script, so entry i belongs to the control with id i + 1.
    const DWORD expected[] = {
        0x00020000,  // SS_LEFT | WS_GROUP
        0x00010000,  // BS_PUSHBUTTON | WS_TABSTOP
        0x00000007,  // BS_GROUPBOX
        0x00010002,  // BS_CHECKBOX | WS_TABSTOP
        0x00010004,  // BS_RADIOBUTTON | WS_TABSTOP
        0x00010009,  // BS_AUTORADIOBUTTON | WS_TABSTOP
        0x00810000,  // ES_LEFT | WS_BORDER | WS_TABSTOP
        0x00800001,  // LBS_NOTIFY | WS_BORDER
    };
    Bytes bytes = Data(module, RT_DIALOG, MAKEINTRESOURCEW(1));
    platform::DialogTemplate dialog;
    ASSERT_TRUE(platform::ReadDialogTemplate(bytes.data(), bytes.size(), &dialog));
    // Fatal, because the loop below indexes dialog.items by the size of expected.
    ASSERT_EQ(dialog.items.size(), std::size(expected));
    // 0x50000000 is WS_CHILD | WS_VISIBLE, which all controls share; the edit control, for
    // example, must come out as 0x50810000.
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(dialog.items[i].style, 0x50000000u | expected[i]) << "control " << dialog.items[i].id;
}

TEST_F(ResourceCompiler, ErrorsNameTheLineTheyAreOn) {
    struct Case {
        std::string script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n1 \"a\"\n1 \"b\"\nEND", 4, "string 1 is defined twice"},
        {"1 MENU BEGIN END\n\n1 MENU BEGIN END", 3, "is defined twice"},
        {"1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_BOGUS\nBEGIN\nEND", 2, "unknown symbol WS_BOGUS"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\nLTEXT \"x\" 5, 0, 0, 1, 1\nEND", 3, "',' expected"},
        {"STRINGTABLE BEGIN\n1 \"open", 2, "unterminated string"},
        {"STRINGTABLE BEGIN\n1 \"\xC3\x28\"\nEND", 2, "not valid UTF-8"},
        {"STRINGTABLE BEGIN\n1 \"a\"\n", 3, "END expected at end of file"},
        {"\n#include \"missing.h\"", 2, "cannot find include file"},
        {"1 BITMAP \"missing.bmp\"", 1, "cannot find \"missing.bmp\""},
        {"#if 1\n1 RCDATA \"x\"", 2, "#if without #endif"},
        {"#define F(x) x", 1, "macros with parameters are not supported"},
        {"1 MENUEX BEGIN END", 1, "MENUEX resources are not supported"},
        {"70000 MENU BEGIN END", 1, "above 65535"},
        {"1 ACCELERATORS BEGIN\n\"a\", 1, SHIFT\nEND", 2, "SHIFT and CONTROL need VIRTKEY"},
        {"1 MENU BEGIN\nMENUITEM \"a\", 1, BOLD\nEND", 2, "menu option expected"},
        {"#error stop here", 1, "#error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            // The test writes nothing into m_folder, so the include file and the bitmap named by
            // the cases are certain to be missing.
            platform::rc::CompileText(c.script, {}, m_folder);
            // Reached when the script compiles without an exception, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "compiled";
        } catch (const platform::rc::CompileError& error) {
            // The line is checked twice, here as a number and below inside the message, where it
            // must appear in the form ":4: error: ".
            EXPECT_EQ(error.where.line, c.line) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(":" + std::to_string(c.line) + ": error: "), std::string::npos);
        }
    }
}

}  // namespace

}  // namespace platform_resource_compiler_test
