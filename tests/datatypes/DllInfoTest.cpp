// The description of a plug-in module: the file names of its modules, the
// code module's version numbers and the resource module's version texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datatypes/DllInfo.h"
#include "foundation/ModuleVersion.h"
#include "platform/win32/module.h"
#include "platform/win32/utf8.h"

namespace dll_info_test {

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

struct Texts {
    const wchar_t* comments;
    const wchar_t* company;
    const wchar_t* description;
    const wchar_t* internal;
    const wchar_t* copyright;
    const wchar_t* product;
};

void ExpectTexts(const CDllInfo& info, const Texts& texts) {
    EXPECT_EQ(info.m_comments, texts.comments);
    EXPECT_EQ(info.m_companyName, texts.company);
    EXPECT_EQ(info.m_fileDescription, texts.description);
    EXPECT_EQ(info.m_internalName, texts.internal);
    EXPECT_EQ(info.m_legalCopyright, texts.copyright);
    EXPECT_EQ(info.m_productName, texts.product);
}

void ExpectNumbers(const CDllInfo& info, DWORD fileMS, DWORD fileLS, DWORD productMS, DWORD productLS) {
    EXPECT_EQ(info.m_fileVersionMS, fileMS);
    EXPECT_EQ(info.m_fileVersionLS, fileLS);
    EXPECT_EQ(info.m_productVersionMS, productMS);
    EXPECT_EQ(info.m_productVersionLS, productLS);
}

class DllInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_language = LoadLibraryExW(Resource("LanguageModule.res").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        m_untranslated = LoadLibraryExW(Resource("UntranslatedModule.res").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_language, nullptr);
        ASSERT_NE(m_untranslated, nullptr);
        ASSERT_TRUE(m_program.GetFileVersionInfo(nullptr));
        m_programName = fs::path(platform::ProgramFilePath()).filename().wstring();
    }
    void TearDown() override {
        if (m_language)
            EXPECT_TRUE(FreeLibrary(m_language));
        if (m_untranslated)
            EXPECT_TRUE(FreeLibrary(m_untranslated));
    }
    static std::wstring Resource(const char* name) { return Wide(fs::path(ORV_TEST_RESOURCE_MODULE_DIR) / name); }

    HMODULE m_language = nullptr;
    HMODULE m_untranslated = nullptr;
    CModuleVersion m_program;
    std::wstring m_programName;
};

// The program described with a language module: the texts are the module's,
// the numbers the program's; each module is named by its file.
TEST_F(DllInfoTest, TextsComeFromTheResourceModuleAndNumbersFromTheCodeModule) {
    const CDllInfo info(0xA5B1AC10, GetModuleHandleW(nullptr), m_language);
    EXPECT_EQ(info.m_interfaceMagic, 0xA5B1AC10u);
    EXPECT_EQ(info.m_module, GetModuleHandleW(nullptr));
    EXPECT_EQ(info.m_resourceModule, m_language);
    EXPECT_EQ(info.m_ownsModule, 1);
    EXPECT_EQ(info.m_moduleName, m_programName.c_str());
    EXPECT_EQ(info.m_resourceModuleName, L"LanguageModule.res");
    ExpectTexts(info, {L"Sprachmodul für Tests", L"Orvalen Testwerk", L"Deutsche Texte", L"OrvalenDE",
                       L"(c) Orvalen", L"Orvalen Betrachter 9.8"});
    ExpectNumbers(info, m_program.dwFileVersionMS, m_program.dwFileVersionLS, m_program.dwProductVersionMS,
                  m_program.dwProductVersionLS);
    EXPECT_NE(info.m_fileVersionMS, 0x00090008u);

    // The other way round: the module's numbers next to the program's texts.
    const CDllInfo swapped(0, m_language, GetModuleHandleW(nullptr));
    ExpectNumbers(swapped, 0x00090008, 0x00070006, 0x00050004, 0x00030002);
    EXPECT_EQ(swapped.m_productName, m_program.GetValue(L"ProductName"));
    EXPECT_TRUE(swapped.m_internalName.IsEmpty());
}

// What a module lacks stays empty or 0, and its file name is still given.
TEST_F(DllInfoTest, AModuleWithoutVersionOrTranslationKeepsItsFileName) {
    const fs::path library = fs::path(ORV_TEST_DLL_MODULE_DIR) / "single_entry.orvx";
    HMODULE code = LoadLibraryW(Wide(library).c_str());
    ASSERT_NE(code, nullptr);
    const Texts none{L"", L"", L"", L"", L"", L""};
    {
        // No version resource at all.
        const CDllInfo info(0, code, code);
        EXPECT_EQ(info.m_moduleName, L"single_entry.orvx");
        EXPECT_EQ(info.m_resourceModuleName, L"single_entry.orvx");
        ExpectTexts(info, none);
        ExpectNumbers(info, 0, 0, 0, 0);
    }
    {
        // Texts without a translation table are not read; the numbers are.
        const CDllInfo info(0, m_untranslated, m_untranslated);
        EXPECT_EQ(info.m_resourceModuleName, L"UntranslatedModule.res");
        ExpectTexts(info, none);
        ExpectNumbers(info, 0x00010002, 0x00030004, 0x00040003, 0x00020001);
    }
    {
        // A handle that is no module describes nothing.
        int notAModule = 0;
        const CDllInfo info(0, reinterpret_cast<HMODULE>(&notAModule), reinterpret_cast<HMODULE>(&notAModule));
        EXPECT_TRUE(info.m_moduleName.IsEmpty());
        ExpectTexts(info, none);
        ExpectNumbers(info, 0, 0, 0, 0);
    }
    EXPECT_TRUE(FreeLibrary(code));
}

}  // namespace

}  // namespace dll_info_test
