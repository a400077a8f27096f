// Document templates: their document strings from the resource module, and
// the application's list of templates.
#include "platform/afxwin/afxwin.h"
#include "platform/mfc/resource_handle.h"
#include "platform/resources/compiler/compiler.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform_doc_template_test {

namespace {

// The ids here and the literal 200 and 201 in the script text below must stay equal, or the
// templates find no string.
constexpr UINT kTraceDocStrings = 200;
constexpr UINT kShortDocStrings = 201;

// A resource module with two document strings, made the resource module
// while the object lives.
class DocStringModule {
public:
    DocStringModule() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string that ends with them.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-doc-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        // The doubled backslashes leave \n for the resource compiler to turn into a new line.
        // String 200 begins with one, so its first field, the window title, is present but empty.
        // String 201 stops after two fields.
        std::string script = "STRINGTABLE\nBEGIN\n"
                             "    200 \"\\nTrace\\nTrace document\\nTrace files (*.ovtrace)\\n.ovtrace\\n"
                             "Orvalen.Trace\\nOrvalen trace\"\n"
                             "    201 \"Window\\nShort\"\n"
                             "END\n";
        auto image = platform::rc::BuildImage(platform::rc::CompileText(script, {}, m_folder).resources);
        std::filesystem::path file = m_folder / "strings.res";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is loaded.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        m_module = LoadLibraryExW(file.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(m_module, nullptr);
        AfxSetResourceHandle(m_module);
    }
    ~DocStringModule() {
        // The resource handle is cleared before the module is freed, so it does not point to an
        // unloaded module.
        AfxSetResourceHandle(nullptr);
        FreeLibrary(m_module);
        // The overload with an error code reports failure without throwing, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
    HMODULE m_module = nullptr;
};

TEST(DocTemplate, DocumentStringFieldsSplitAtNewLines) {
    // Declared before the templates, so the strings are in place when they are built and the
    // module goes last.
    DocStringModule module;
    CMultiDocTemplate trace(kTraceDocStrings, nullptr, nullptr, nullptr);
    CMultiDocTemplate shortOne(kShortDocStrings, nullptr, nullptr, nullptr);
    // The found flag separates an empty field from a missing one: the title of string 200 gives
    // TRUE with no text, the extension of string 201 gives FALSE.
    struct Case {
        const CDocTemplate* docTemplate;
        CDocTemplate::DocStringIndex index;
        BOOL found;
        const wchar_t* text;
    } cases[] = {
        {&trace, CDocTemplate::windowTitle, TRUE, L""},
        {&trace, CDocTemplate::docName, TRUE, L"Trace"},
        {&trace, CDocTemplate::filterName, TRUE, L"Trace files (*.ovtrace)"},
        {&trace, CDocTemplate::filterExt, TRUE, L".ovtrace"},
        {&trace, CDocTemplate::regFileTypeName, TRUE, L"Orvalen trace"},
        {&shortOne, CDocTemplate::windowTitle, TRUE, L"Window"},
        {&shortOne, CDocTemplate::docName, TRUE, L"Short"},
        {&shortOne, CDocTemplate::filterExt, FALSE, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The old text shows that a lookup which fails still empties the string.
        CString text = L"stale";
        EXPECT_EQ(c.docTemplate->GetDocString(text, c.index), c.found);
        EXPECT_EQ(text, c.text);
    }
}

TEST(DocTemplate, ApplicationListsItsTemplatesInOrder) {
    CWinApp application;
    EXPECT_EQ(application.GetFirstDocTemplatePosition(), nullptr);
    // Made with new, since the application takes ownership and deletes them.
    auto* first = new CMultiDocTemplate(0, nullptr, nullptr, nullptr);
    auto* second = new CMultiDocTemplate(0, nullptr, nullptr, nullptr);
    application.AddDocTemplate(first);
    application.AddDocTemplate(second);

    POSITION position = application.GetFirstDocTemplatePosition();
    ASSERT_NE(position, nullptr);
    // The call advances the position it is given, and after the last template the position is
    // null.
    EXPECT_EQ(application.GetNextDocTemplate(position), first);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(application.GetNextDocTemplate(position), second);
    EXPECT_EQ(position, nullptr);
    // The application deletes its templates (the leak checker sees it).
}

}  // namespace

}  // namespace platform_doc_template_test
