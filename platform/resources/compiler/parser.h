// The statements of resource scripts, the subset the program uses: LANGUAGE,
// STRINGTABLE, DIALOG/DIALOGEX, MENU, ACCELERATORS, VERSIONINFO, TOOLBAR, and
// BITMAP, ICON, CURSOR, HTML, RCDATA and custom types read from files.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/resources/compiler/lexer.h"
#include "platform/resources/compiler/resources.h"
#include "platform/resources/compiler/writers.h"

namespace platform::rc {

class Parser {
public:
    // A keyword of a statement's option list and its bit.
    struct Flag {
        const char* keyword;
        std::uint16_t value;
    };

    // tokens: preprocessed, ending with an End token. Files named by the script
    // are looked for in scriptFolder, then in includeDirs.
    Parser(std::vector<Token> tokens, std::filesystem::path scriptFolder,
           std::vector<std::filesystem::path> includeDirs);

    std::vector<CompiledResource> Parse();

    // The files that resources were read from.
    const std::vector<std::filesystem::path>& Files() const { return m_files; }

private:
    // Tokens.
    const Token& Peek(std::size_t ahead = 0) const;
    const Token& Take();
    bool TakeKeyword(const char* keyword);
    bool TakeComma();
    void ExpectComma();
    bool AtBegin() const;
    bool AtEnd() const;
    bool MoreItems() const;  // before END; fails at the end of the file
    void ExpectBegin();
    void ExpectEnd();
    std::uint32_t Value(bool* isLong = nullptr);
    std::int16_t Coordinate();
    std::uint32_t Style(std::uint32_t base);
    std::wstring String();
    ResourceName Name();
    NameOrOrdinalSpec TextOrOrdinal();
    NameOrOrdinalSpec WindowClass();
    [[noreturn]] void Fail(const Token& at, const std::string& message) const;

    // Statements.
    void Statement();
    std::uint16_t Language();
    bool CommonOption(std::uint16_t& language);
    // The options up to BEGIN; returns the resource's language.
    std::uint16_t OptionsBeforeBegin();
    // Flags of the table, separated by commas or blanks, ORed together.
    std::uint16_t Flags(std::span<const Flag> table, const char* expected);
    void StringTable();
    void Dialog(const ResourceName& name, const SourceLocation& where);
    void Control(DialogSpec& dialog);
    void Menu(const ResourceName& name, const SourceLocation& where);
    void MenuItems(std::vector<MenuItemSpec>& items);
    void Accelerators(const ResourceName& name, const SourceLocation& where);
    void VersionInfo(const ResourceName& name, const SourceLocation& where);
    void VersionChildren(std::vector<VersionNodeSpec>& children);
    void Toolbar(const ResourceName& name, const SourceLocation& where);
    void FileResource(const ResourceName& name, const SourceLocation& where);
    Bytes ReadResourceFile(const Token& at, const std::wstring& fileName);

    void Add(const ResourceName& type, const ResourceName& name, std::uint16_t language, Bytes data,
             const SourceLocation& where);

    struct Bundle {
        std::array<std::optional<std::wstring>, 16> strings;
        std::array<SourceLocation, 16> where;
    };

    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
    std::filesystem::path m_scriptFolder;
    std::vector<std::filesystem::path> m_includeDirs;
    std::uint16_t m_language = 0x0409;  // US English until a LANGUAGE statement
    std::uint16_t m_nextIconId = 1;
    std::map<std::pair<std::uint16_t, std::uint16_t>, Bundle> m_bundles;  // by language and bundle id
    std::vector<CompiledResource> m_resources;
    std::vector<std::filesystem::path> m_files;
};

}  // namespace platform::rc
