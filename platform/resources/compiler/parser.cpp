/*
 * A recursive descent over the token list turns script statements into compiled resources. Parse
 * runs Statement until the End token; a statement's method fills a spec or reads a file, has it
 * turned into bytes, and stores them through Add, which refuses duplicates. All methods share the
 * position m_at, which Value and Style lend to an ExpressionParser and then take back. Strings are
 * the exception: they gather in m_bundles over all string tables and become resources only after
 * the last statement. The first error throws, so no partial result is returned.
 */
#include "platform/resources/compiler/parser.h"

#include <algorithm>
#include <cwctype>
#include <strings.h>

#include "platform/controls/commctrl.h"
#include "platform/resources/compiler/expression.h"
#include "platform/resources/compiler/preprocessor.h"
#include "platform/resources/compiler/symbols.h"
#include "platform/user/winuser.h"
#include "platform/win32/utf8.h"

namespace platform::rc {
namespace {

// Styles every control has, and the defaults of the dialog and of each control keyword.
constexpr std::uint32_t kChildVisible = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t kDefaultDialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr std::uint32_t kCaption = WS_CAPTION;
constexpr std::uint32_t kSetFont = DS_SETFONT;

// The numbers by which dialog templates name the system's window classes. They are part of the
// binary format and cannot be renumbered.
enum ClassOrdinal : std::uint16_t { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84, kComboBox = 0x85 };

// One row for each control statement of the common form: keyword, title if hasText, id, rectangle,
// and an optional tail of styles and help id.
struct ControlKeyword {
    const char* keyword;
    bool hasText;
    std::uint16_t windowClass;
    std::uint32_t style;  // besides WS_CHILD | WS_VISIBLE
};

// The style is a starting value, so a script can remove a part of it, for example with NOT
// WS_TABSTOP. CONTROL and ICON are missing because their operands come in another order; Control
// handles them itself.
constexpr ControlKeyword kControls[] = {
    {"LTEXT", true, kStatic, SS_LEFT | WS_GROUP},
    {"RTEXT", true, kStatic, SS_RIGHT | WS_GROUP},
    {"CTEXT", true, kStatic, SS_CENTER | WS_GROUP},
    {"PUSHBUTTON", true, kButton, BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON", true, kButton, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"PUSHBOX", true, kButton, BS_PUSHBOX | WS_TABSTOP},
    {"GROUPBOX", true, kButton, BS_GROUPBOX},
    {"CHECKBOX", true, kButton, BS_CHECKBOX | WS_TABSTOP},
    {"AUTOCHECKBOX", true, kButton, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"RADIOBUTTON", true, kButton, BS_RADIOBUTTON | WS_TABSTOP},
    {"AUTORADIOBUTTON", true, kButton, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"STATE3", true, kButton, BS_3STATE | WS_TABSTOP},
    {"AUTO3STATE", true, kButton, BS_AUTO3STATE | WS_TABSTOP},
    {"EDITTEXT", false, kEdit, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {"COMBOBOX", false, kComboBox, CBS_SIMPLE | WS_TABSTOP},
    {"LISTBOX", false, kListBox, LBS_NOTIFY | WS_BORDER},
    {"SCROLLBAR", false, kScrollBar, SBS_HORZ},
};

using Flag = Parser::Flag;

// The values are the option bits of the menu format and go unchanged into an item's flags.
constexpr Flag kMenuFlags[] = {{"GRAYED", 0x0001}, {"INACTIVE", 0x0002}, {"CHECKED", 0x0008},
                               {"MENUBARBREAK", 0x0020}, {"MENUBREAK", 0x0040}, {"HELP", 0x4000}};
constexpr std::uint16_t kMenuSeparator = 0x0800;

constexpr std::uint16_t kVirtualKey = 0x01;
// ASCII adds no bit: a key is a character unless VIRTKEY is given, so the word is accepted and
// changes nothing.
constexpr Flag kAcceleratorFlags[] = {{"VIRTKEY", kVirtualKey}, {"NOINVERT", 0x02}, {"SHIFT", 0x04}, {"CONTROL", 0x08},
                                      {"ALT", 0x10}, {"ASCII", 0x00}};

// Memory options that CommonOption accepts and drops; they leave no trace in the resource.
const char* const kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                      "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

// Upper and lower case are equal here. An empty result means the name is not one of the six, and
// the caller then treats it as a custom class.
std::optional<std::uint16_t> PredefinedClass(const std::string& name) {
    static const std::pair<const char*, std::uint16_t> kClasses[] = {{"BUTTON", kButton}, {"EDIT", kEdit},
                                                                      {"STATIC", kStatic}, {"LISTBOX", kListBox},
                                                                      {"SCROLLBAR", kScrollBar}, {"COMBOBOX", kComboBox}};
    for (const auto& [className, ordinal] : kClasses)
        if (strcasecmp(name.c_str(), className) == 0)
            return ordinal;
    return std::nullopt;
}

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

}  // namespace

Parser::Parser(std::vector<Token> tokens, std::filesystem::path scriptFolder,
               std::vector<std::filesystem::path> includeDirs)
    : m_tokens(std::move(tokens)), m_scriptFolder(std::move(scriptFolder)), m_includeDirs(std::move(includeDirs)) {
    // A default Token is an End token. With one always last, Peek can clamp to it, Take can stop
    // at it, and the requirement of ExpressionParser is met, even for an empty list.
    if (m_tokens.empty() || m_tokens.back().kind != TokenKind::End)
        m_tokens.emplace_back();
}

// --- tokens -----------------------------------------------------------------

const Token& Parser::Peek(std::size_t ahead) const { return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)]; }

// The End token is returned again and again rather than passed. The reference stays valid after
// further calls, as the list does not change during parsing; callers keep such references for
// error messages.
const Token& Parser::Take() {
    const Token& token = Peek();
    if (m_at < m_tokens.size() - 1)
        ++m_at;
    return token;
}

void Parser::Fail(const Token& at, const std::string& message) const { throw CompileError(at.where, message); }

// Nothing is consumed without a match, so callers can try one keyword after another at the same
// position.
bool Parser::TakeKeyword(const char* keyword) {
    if (!Peek().IsKeyword(keyword))
        return false;
    Take();
    return true;
}

bool Parser::TakeComma() {
    if (!Peek().IsPunct(","))
        return false;
    Take();
    return true;
}

void Parser::ExpectComma() {
    if (!TakeComma())
        Fail(Peek(), "',' expected");
}

// Both spellings are equal and are not matched in pairs: a block opened with BEGIN may close with
// '}'.
bool Parser::AtBegin() const { return Peek().IsKeyword("BEGIN") || Peek().IsPunct("{"); }
bool Parser::AtEnd() const { return Peek().IsKeyword("END") || Peek().IsPunct("}"); }

// The condition of the item loops. It has to throw at the end of the file, because Take does not
// move past End and a loop over an unclosed block would otherwise not stop for lack of tokens.
bool Parser::MoreItems() const {
    if (Peek().kind == TokenKind::End)
        Fail(Peek(), "END expected at end of file");
    return !AtEnd();
}

void Parser::ExpectBegin() {
    if (!AtBegin())
        Fail(Peek(), "BEGIN expected");
    Take();
}

void Parser::ExpectEnd() {
    if (!AtEnd())
        Fail(Peek(), Peek().kind == TokenKind::End ? "END expected at end of file" : "END expected");
    Take();
}

// The expression is read from the shared token list at m_at. Copying the position back is what
// consumes it; without that the next call would read the same tokens again.
std::uint32_t Parser::Value(bool* isLong) {
    ExpressionParser expression(m_tokens, m_at, ExpressionParser::UnknownIsError);
    std::uint32_t value = expression.ParseValue(isLong);
    m_at = expression.Position();
    return value;
}

// Keeps the low 16 bits, which restores negative numbers: -5 arrives as 0xFFFFFFFB and becomes -5
// again.
std::int16_t Parser::Coordinate() { return static_cast<std::int16_t>(Value()); }

// Works like Value, but base supplies the bits the style starts from and NOT clears bits.
std::uint32_t Parser::Style(std::uint32_t base) {
    ExpressionParser expression(m_tokens, m_at, ExpressionParser::UnknownIsError);
    std::uint32_t style = expression.ParseStyle(base);
    m_at = expression.Position();
    return style;
}

// One string, or several adjacent ones joined.
std::wstring Parser::String() {
    if (Peek().kind != TokenKind::String)
        Fail(Peek(), "string expected");
    std::wstring text;
    while (Peek().kind == TokenKind::String)
        text += Take().string;
    return text;
}

// A resource name: a number, a symbol or expression that gives one, or a text
// (a quoted string, or an identifier that names no number).
ResourceName Parser::Name() {
    const Token& token = Peek();
    // Quotes make a text name even of digits: "101" is a text and 101 is an ordinal.
    if (token.kind == TokenKind::String)
        return ResourceName::Text(String());
    // Has to be decided before Value is called, which would stop at such an identifier as an
    // unknown symbol.
    if (token.kind == TokenKind::Identifier && !BuiltinSymbol(token.text))
        return ResourceName::Text(Utf8ToWide(Take().text));
    std::uint32_t value = Value();
    // Ordinals have 16 bits. Cutting off the rest would silently turn 65537 into 1 and could make
    // two resources collide.
    if (value > 0xFFFF)
        Fail(token, "resource id " + std::to_string(value) + " is above 65535");
    return ResourceName::Ordinal(static_cast<std::uint16_t>(value));
}

NameOrOrdinalSpec Parser::TextOrOrdinal() {
    NameOrOrdinalSpec field;
    field.present = true;
    if (Peek().kind == TokenKind::String) {
        field.text = String();
        // An empty string counts as no field at all, unlike in WindowClass, where the field stays
        // present.
        field.present = !field.text.empty();
    } else {
        field.isOrdinal = true;
        // Only the low 16 bits are kept, so -1 becomes 0xFFFF.
        field.ordinal = static_cast<std::uint16_t>(Value());
    }
    return field;
}

// A control's class: a predefined class name (quoted or not) becomes its ordinal.
NameOrOrdinalSpec Parser::WindowClass() {
    NameOrOrdinalSpec field;
    field.present = true;
    const Token& token = Peek();
    // The predefined names are tried first, because Value would treat an unquoted class name as a
    // symbol. Any other quoted name is a custom class, and anything else has to be an expression
    // giving the ordinal.
    std::optional<std::uint16_t> predefined;
    if (token.kind == TokenKind::String)
        predefined = PredefinedClass(Narrow(token.string));
    else if (token.kind == TokenKind::Identifier)
        predefined = PredefinedClass(token.text);
    if (predefined) {
        Take();
        field.isOrdinal = true;
        field.ordinal = *predefined;
    } else if (token.kind == TokenKind::String) {
        field.text = String();
    } else {
        field.isOrdinal = true;
        field.ordinal = static_cast<std::uint16_t>(Value());
    }
    return field;
}

// --- statements -------------------------------------------------------------

std::vector<CompiledResource> Parser::Parse() {
    while (Peek().kind != TokenKind::End)
        Statement();
    // Written only now because several STRINGTABLE statements may add to the same bundle. The key
    // holds the language and the bundle number, which serves as the resource's name.
    for (const auto& [key, bundle] : m_bundles) {
        // Always finds a string, since StringTable creates a bundle only to put one in it. Its
        // position supplies the location that an error about the bundle would name.
        auto first = std::find_if(bundle.strings.begin(), bundle.strings.end(), [](const auto& s) { return s.has_value(); });
        Add(ResourceName::Ordinal(kString), ResourceName::Ordinal(key.second), key.first, WriteStringBundle(bundle.strings),
            bundle.where[first - bundle.strings.begin()]);
    }
    // Moves the collected resources out, so a Parser can be used for one Parse only.
    return std::move(m_resources);
}

void Parser::Statement() {
    const Token& first = Peek();
    // LANGUAGE and STRINGTABLE have no name before them, so they are tested before Name would read
    // the keyword as a text name. LANGUAGE sets the default for all later statements.
    if (TakeKeyword("LANGUAGE")) {
        m_language = Language();
        return;
    }
    if (first.IsKeyword("STRINGTABLE")) {
        StringTable();
        return;
    }
    // Copied before the name is consumed, so errors about duplicates point at the start of the
    // statement.
    const SourceLocation where = first.where;
    ResourceName name = Name();
    // The type is only looked at; the method chosen takes it. Types that are not supported need
    // their own test here, as FileResource would otherwise accept such a word as the name of a
    // custom type.
    const Token& type = Peek();
    if (type.IsKeyword("DIALOG") || type.IsKeyword("DIALOGEX"))
        Dialog(name, where);
    else if (type.IsKeyword("MENU"))
        Menu(name, where);
    else if (type.IsKeyword("ACCELERATORS"))
        Accelerators(name, where);
    else if (type.IsKeyword("VERSIONINFO"))
        VersionInfo(name, where);
    else if (type.IsKeyword("TOOLBAR"))
        Toolbar(name, where);
    else if (type.IsKeyword("MENUEX") || type.IsKeyword("MESSAGETABLE") || type.IsKeyword("DLGINIT") ||
             type.IsKeyword("FONT") || type.IsKeyword("TEXTINCLUDE"))
        Fail(type, type.text + " resources are not supported");
    else if (type.kind == TokenKind::End)
        Fail(type, "resource type expected at end of file");
    else
        FileResource(name, where);
}

std::uint16_t Parser::Language() {
    std::uint32_t primary = Value();
    ExpectComma();
    std::uint32_t sub = Value();
    // The primary language fills the low 10 bits and the sublanguage those above: 9, 1 gives 0x400
    // | 9 = 0x0409.
    return static_cast<std::uint16_t>((sub << 10) | (primary & 0x3FF));
}

// Options that any resource statement may carry before its BEGIN or file name.
std::uint16_t Parser::OptionsBeforeBegin() {
    // Starts from the script's current language. A LANGUAGE among the options changes this copy,
    // so it holds for the one statement and leaves m_language alone.
    std::uint16_t language = m_language;
    while (!AtBegin())
        if (!CommonOption(language))
            Fail(Peek(), "BEGIN expected");
    return language;
}

// Reads options for as long as the table knows them and joins their bits. Commas between them are
// optional: "CHECKED, GRAYED" and "CHECKED GRAYED" both give 0x0008 | 0x0001 = 0x0009.
std::uint16_t Parser::Flags(std::span<const Flag> table, const char* expected) {
    std::uint16_t flags = 0;
    while (true) {
        const bool comma = TakeComma();
        const Flag* flag = nullptr;
        for (const Flag& candidate : table)
            if (Peek().IsKeyword(candidate.keyword))
                flag = &candidate;
        // The list ends at the first word that is no option. After a comma an option has to
        // follow, so there it is an error.
        if (!flag) {
            if (comma)
                Fail(Peek(), expected);
            return flags;
        }
        Take();
        flags |= flag->value;
    }
}

// Returns false with nothing consumed when no option is found, so callers can go on to other
// keywords or report the token.
bool Parser::CommonOption(std::uint16_t& language) {
    if (TakeKeyword("LANGUAGE")) {
        language = Language();
        return true;
    }
    if (TakeKeyword("CHARACTERISTICS") || TakeKeyword("VERSION")) {
        // The number is read only to get past it; the value is not kept.
        Value();
        return true;
    }
    for (const char* option : kMemoryOptions)
        if (TakeKeyword(option))
            return true;
    return false;
}

void Parser::StringTable() {
    Take();
    const std::uint16_t language = OptionsBeforeBegin();
    ExpectBegin();
    while (MoreItems()) {
        const Token& idToken = Peek();
        std::uint32_t id = Value();
        if (id > 0xFFFF)
            Fail(idToken, "string id " + std::to_string(id) + " is above 65535");
        // The comma between id and text is optional.
        TakeComma();
        std::wstring text = String();
        // A bundle holds 16 strings and bundles count from 1: id 100 goes to bundle 100 / 16 + 1 =
        // 7, slot 100 % 16 = 4. An existing bundle of the same language is reused, also one from
        // an earlier table.
        Bundle& bundle = m_bundles[{language, static_cast<std::uint16_t>(id / 16 + 1)}];
        auto& slot = bundle.strings[id % 16];
        // A repeated id has to be caught here. Tables share bundles, so Add would see a single
        // resource and could not notice the lost string. The slot is optional, so an empty string
        // counts as defined too.
        if (slot)
            Fail(idToken, "string " + std::to_string(id) + " is defined twice (first at " +
                              bundle.where[id % 16].file + ":" + std::to_string(bundle.where[id % 16].line) + ")");
        slot = text;
        bundle.where[id % 16] = idToken.where;
    }
    ExpectEnd();
}

void Parser::Dialog(const ResourceName& name, const SourceLocation& where) {
    // DIALOG and DIALOGEX fill the same spec; the keyword only decides whether a help id may
    // follow the rectangle.
    const bool extended = Take().IsKeyword("DIALOGEX");
    DialogSpec dialog;
    dialog.x = Coordinate();
    ExpectComma();
    dialog.y = Coordinate();
    ExpectComma();
    dialog.cx = Coordinate();
    ExpectComma();
    dialog.cy = Coordinate();
    if (extended && TakeComma())
        dialog.helpId = Value();
    std::uint16_t language = m_language;
    // The options may come in any order, so what depends on several of them is settled after the
    // loop.
    bool styleGiven = false, captionGiven = false, fontGiven = false;
    while (!AtBegin()) {
        if (TakeKeyword("STYLE")) {
            dialog.style = Style(0);
            styleGiven = true;
        } else if (TakeKeyword("EXSTYLE")) {
            dialog.exStyle = Style(0);
        } else if (TakeKeyword("CAPTION")) {
            dialog.title = String();
            captionGiven = true;
        } else if (TakeKeyword("FONT")) {
            dialog.pointSize = static_cast<std::uint16_t>(Value());
            ExpectComma();
            dialog.typeface = String();
            // Weight, italic and charset can be left off from the right. Those not given keep the
            // defaults of DialogSpec.
            if (TakeComma()) {
                dialog.weight = static_cast<std::uint16_t>(Value());
                if (TakeComma()) {
                    dialog.italic = static_cast<std::uint8_t>(Value());
                    if (TakeComma())
                        dialog.charset = static_cast<std::uint8_t>(Value());
                }
            }
            fontGiven = true;
        } else if (TakeKeyword("MENU")) {
            ResourceName menu = Name();
            dialog.menu = NameOrOrdinalSpec{true, menu.isOrdinal, menu.ordinal, menu.text};
        } else if (TakeKeyword("CLASS")) {
            dialog.windowClass = TextOrOrdinal();
        } else if (!CommonOption(language)) {
            Fail(Peek(), "dialog option or BEGIN expected");
        }
    }
    // The default applies only without a STYLE, and only then does a CAPTION add the caption
    // style. A given STYLE is taken as written.
    if (!styleGiven)
        dialog.style = kDefaultDialogStyle | (captionGiven ? kCaption : 0);
    // A dialog template carries font data only when DS_SETFONT is set, so a FONT sets the bit even
    // where an explicit STYLE left it out.
    if (fontGiven)
        dialog.style |= kSetFont;
    ExpectBegin();
    while (MoreItems())
        Control(dialog);
    ExpectEnd();
    Add(ResourceName::Ordinal(kDialog), name, language, WriteDialog(dialog), where);
}

void Parser::Control(DialogSpec& dialog) {
    const Token& keyword = Take();
    ControlSpec control;
    // The optional tail: style, extended style, help id.
    const auto tail = [&](std::uint32_t base) {
        // The base is stored first, so a control without a tail still gets its defaults. A given
        // style starts from the same base: for PUSHBUTTON, "NOT WS_TABSTOP" removes just that bit.
        control.style = base;
        if (TakeComma()) {
            control.style = Style(base);
            if (TakeComma()) {
                control.exStyle = Style(0);
                if (TakeComma())
                    control.helpId = Value();
            }
        }
    };
    const auto rectangle = [&] {
        control.x = Coordinate();
        ExpectComma();
        control.y = Coordinate();
        ExpectComma();
        control.cx = Coordinate();
        ExpectComma();
        control.cy = Coordinate();
    };
    // In the general form class and style come before the rectangle, and only the extended style
    // and help id after it, so tail does not fit here.
    if (keyword.IsKeyword("CONTROL")) {
        control.title = TextOrOrdinal();
        ExpectComma();
        control.id = Value();
        ExpectComma();
        control.windowClass = WindowClass();
        ExpectComma();
        // WS_CHILD and WS_VISIBLE are there without being written; a hidden control needs NOT
        // WS_VISIBLE.
        control.style = Style(kChildVisible);
        ExpectComma();
        rectangle();
        if (TakeComma()) {
            control.exStyle = Style(0);
            if (TakeComma())
                control.helpId = Value();
        }
    } else if (keyword.IsKeyword("ICON")) {
        // For an icon the title names the icon resource, by text or number, and the control itself
        // is a static one.
        control.title = TextOrOrdinal();
        ExpectComma();
        control.id = Value();
        ExpectComma();
        control.x = Coordinate();
        ExpectComma();
        control.y = Coordinate();
        control.windowClass = NameOrOrdinalSpec{true, true, kStatic, {}};
        control.style = kChildVisible | 0x0003;  // SS_ICON
        // The size is optional, but cx cannot stand without cy, and styles can only follow both.
        // Without a size, cx and cy keep the defaults of ControlSpec.
        if (TakeComma()) {
            control.cx = Coordinate();
            ExpectComma();
            control.cy = Coordinate();
            tail(control.style);
        }
    } else {
        const ControlKeyword* kind = nullptr;
        for (const ControlKeyword& candidate : kControls)
            if (keyword.IsKeyword(candidate.keyword))
                kind = &candidate;
        if (!kind)
            Fail(keyword, "control statement expected");
        // Controls such as EDITTEXT have no title in their statement and begin with the id.
        if (kind->hasText) {
            control.title = TextOrOrdinal();
            ExpectComma();
        }
        control.id = Value();
        ExpectComma();
        rectangle();
        control.windowClass = NameOrOrdinalSpec{true, true, kind->windowClass, {}};
        tail(kChildVisible | kind->style);
    }
    // A block right after a control would be creation data. Without this test its BEGIN would be
    // read as the next control statement and give a misleading error.
    if (AtBegin())
        Fail(Peek(), "control creation data is not supported");
    dialog.controls.push_back(control);
}

void Parser::Menu(const ResourceName& name, const SourceLocation& where) {
    Take();
    const std::uint16_t language = OptionsBeforeBegin();
    std::vector<MenuItemSpec> items;
    // MenuItems takes BEGIN and END itself, so that the same method serves the menu and each
    // nested popup.
    MenuItems(items);
    Add(ResourceName::Ordinal(kMenu), name, language, WriteMenu(items), where);
}

void Parser::MenuItems(std::vector<MenuItemSpec>& items) {
    ExpectBegin();
    while (MoreItems()) {
        const Token& keyword = Take();
        MenuItemSpec item;
        // SEPARATOR is looked for only after MENUITEM, and nothing more is consumed when it is
        // missing. A separator has no text, id or options, so the item is complete here.
        if (keyword.IsKeyword("MENUITEM") && TakeKeyword("SEPARATOR")) {
            item.flags = kMenuSeparator;
            items.push_back(item);
            continue;
        }
        if (!keyword.IsKeyword("MENUITEM") && !keyword.IsKeyword("POPUP"))
            Fail(keyword, "MENUITEM or POPUP expected");
        item.popup = keyword.IsKeyword("POPUP");
        item.text = String();
        // A popup has no id in the script, so no comma follows its text and the id keeps its
        // default.
        if (!item.popup) {
            ExpectComma();
            item.id = static_cast<std::uint16_t>(Value());
        }
        item.flags = Flags(kMenuFlags, "menu option expected");
        // The options of a popup stand before its block, so the nested items can be read only now.
        // They go into the item before it is moved into the list.
        if (item.popup)
            MenuItems(item.children);
        items.push_back(std::move(item));
    }
    ExpectEnd();
}

void Parser::Accelerators(const ResourceName& name, const SourceLocation& where) {
    Take();
    const std::uint16_t language = OptionsBeforeBegin();
    ExpectBegin();
    std::vector<AcceleratorSpec> entries;
    while (MoreItems()) {
        // Kept for the error messages below, which come only after the id and the options have
        // been read and still have to point at the key.
        const Token& event = Peek();
        AcceleratorSpec entry;
        std::wstring text;
        // A key given as text cannot be translated yet: its meaning depends on VIRTKEY, which
        // comes later in the line.
        bool isText = event.kind == TokenKind::String;
        if (isText)
            text = String();
        else
            entry.key = static_cast<std::uint16_t>(Value());
        ExpectComma();
        entry.id = static_cast<std::uint16_t>(Value());
        entry.flags = Flags(kAcceleratorFlags, "accelerator option expected");
        const bool virtualKey = entry.flags & kVirtualKey;
        // Without VIRTKEY, "^C" is 0x43 - 0x40 = 3, the control character, and "a" stays 0x61.
        // With VIRTKEY, "a" becomes 0x41, because the virtual key codes of letters are those of
        // the capitals; the ^ form is then refused.
        if (isText) {
            if (text.size() == 2 && text[0] == L'^' && !virtualKey)
                entry.key = static_cast<std::uint16_t>(std::towupper(text[1]) - 0x40);  // a control character
            else if (text.size() == 1)
                entry.key = static_cast<std::uint16_t>(virtualKey ? std::towupper(text[0]) : text[0]);
            else
                Fail(event, "an accelerator key is one character, or ^ and a letter");
        }
        // The bits are those of SHIFT and CONTROL in kAcceleratorFlags. ALT is left out of the
        // test, so it may go with a plain character.
        if ((entry.flags & (0x04 | 0x08)) && !virtualKey)
            Fail(event, "SHIFT and CONTROL need VIRTKEY");
        entries.push_back(entry);
    }
    ExpectEnd();
    Add(ResourceName::Ordinal(kAccelerator), name, language, WriteAccelerators(entries), where);
}

void Parser::VersionInfo(const ResourceName& name, const SourceLocation& where) {
    Take();
    VersionSpec version;
    std::uint16_t language = m_language;
    // Packs up to four numbers into two double words, the earlier one in the upper half: 1, 2, 3,
    // 4 gives 0x00010002 and 0x00030004. Missing parts are zero, so 5, 1 gives 0x00050001 and 0.
    const auto versionNumber = [&](std::uint32_t& ms, std::uint32_t& ls) {
        std::uint32_t parts[4] = {};
        parts[0] = Value();
        for (int i = 1; i < 4 && TakeComma(); ++i)
            parts[i] = Value();
        ms = (parts[0] << 16) | (parts[1] & 0xFFFF);
        ls = (parts[2] << 16) | (parts[3] & 0xFFFF);
    };
    // The fixed statements may come in any order, and a repeated one replaces the earlier value.
    // Those not given keep the defaults of VersionSpec.
    while (!AtBegin()) {
        if (TakeKeyword("FILEVERSION"))
            versionNumber(version.fileVersionMS, version.fileVersionLS);
        else if (TakeKeyword("PRODUCTVERSION"))
            versionNumber(version.productVersionMS, version.productVersionLS);
        else if (TakeKeyword("FILEFLAGSMASK"))
            version.fileFlagsMask = Value();
        else if (TakeKeyword("FILEFLAGS"))
            version.fileFlags = Value();
        else if (TakeKeyword("FILEOS"))
            version.fileOS = Value();
        else if (TakeKeyword("FILETYPE"))
            version.fileType = Value();
        else if (TakeKeyword("FILESUBTYPE"))
            version.fileSubtype = Value();
        else if (!CommonOption(language))
            Fail(Peek(), "version statement or BEGIN expected");
    }
    VersionChildren(version.children);
    Add(ResourceName::Ordinal(kVersion), name, language, WriteVersion(version), where);
}

// Reads one block with its BEGIN and END and calls itself for each BLOCK inside, so the tree of
// nodes mirrors the nesting of the script.
void Parser::VersionChildren(std::vector<VersionNodeSpec>& children) {
    ExpectBegin();
    while (MoreItems()) {
        const Token& keyword = Take();
        VersionNodeSpec node;
        if (keyword.IsKeyword("BLOCK")) {
            node.isBlock = true;
            node.key = String();
            VersionChildren(node.children);
        } else if (keyword.IsKeyword("VALUE")) {
            node.key = String();
            // Text is assumed until a number appears, so a VALUE with a key and no data counts as
            // text.
            node.isText = true;
            bool sawNumber = false;
            while (TakeComma()) {
                if (Peek().kind == TokenKind::String) {
                    if (sawNumber)
                        Fail(Peek(), "a VALUE holds text or numbers, not both");
                    // Text parts are joined whether or not commas separate them: "a", "b" "c"
                    // becomes "abc".
                    node.text += String();
                    continue;
                }
                if (!node.text.empty())
                    Fail(Peek(), "a VALUE holds text or numbers, not both");
                sawNumber = true;
                node.isText = false;
                bool isLong = false;
                std::uint32_t number = Value(&isLong);
                // Numbers are stored low byte first, in two bytes, or four if the expression held
                // an L suffix: 0x0409 gives 09 04 and 1L gives 01 00 00 00.
                for (int b = 0; b < (isLong ? 4 : 2); ++b)
                    node.binary.push_back(static_cast<std::uint8_t>(number >> (8 * b)));
            }
        } else {
            Fail(keyword, "BLOCK or VALUE expected");
        }
        children.push_back(std::move(node));
    }
    ExpectEnd();
}

void Parser::Toolbar(const ResourceName& name, const SourceLocation& where) {
    Take();
    auto width = static_cast<std::uint16_t>(Value());
    ExpectComma();
    auto height = static_cast<std::uint16_t>(Value());
    // The button size comes before the common options, so it has to be read first.
    const std::uint16_t language = OptionsBeforeBegin();
    ExpectBegin();
    std::vector<std::uint16_t> ids;
    while (MoreItems()) {
        // A separator is stored as id 0 in its place among the buttons, which keeps their order.
        if (TakeKeyword("SEPARATOR"))
            ids.push_back(0);
        else if (TakeKeyword("BUTTON"))
            ids.push_back(static_cast<std::uint16_t>(Value()));
        else
            Fail(Peek(), "BUTTON or SEPARATOR expected");
    }
    ExpectEnd();
    Add(ResourceName::Ordinal(kToolbar), name, language, WriteToolbar(width, height, ids), where);
}

// name TYPE [options] "file": bitmaps, icons, cursors, HTML pages, raw data and
// custom types ("PNG") are read from files.
void Parser::FileResource(const ResourceName& name, const SourceLocation& where) {
    const Token& typeToken = Take();
    ResourceName type;
    // Tells how the file's content is converted. HTML, RCDATA and custom types stay Raw, and their
    // bytes are stored unchanged.
    enum class Kind { Raw, Bitmap, Icon, Cursor } kind = Kind::Raw;
    if (typeToken.IsKeyword("BITMAP"))
        type = ResourceName::Ordinal(kBitmap), kind = Kind::Bitmap;
    else if (typeToken.IsKeyword("ICON"))
        type = ResourceName::Ordinal(kGroupIcon), kind = Kind::Icon;
    else if (typeToken.IsKeyword("CURSOR"))
        type = ResourceName::Ordinal(kGroupCursor), kind = Kind::Cursor;
    else if (typeToken.IsKeyword("HTML"))
        type = ResourceName::Ordinal(kHtml);
    else if (typeToken.IsKeyword("RCDATA"))
        type = ResourceName::Ordinal(kRcData);
    else if (typeToken.kind == TokenKind::Identifier)
        type = ResourceName::Text(Utf8ToWide(typeToken.text));
    else if (typeToken.kind == TokenKind::String)
        type = ResourceName::Text(typeToken.string);
    else if (typeToken.kind == TokenKind::Number && typeToken.number <= 0xFFFF)
        type = ResourceName::Ordinal(static_cast<std::uint16_t>(typeToken.number));
    else
        Fail(typeToken, "resource type expected");
    std::uint16_t language = m_language;
    // The work is done in the condition: each call takes one option until none is left.
    while (CommonOption(language)) {
    }
    // Tested before the file name is read, so that a data block gets a clear message instead of
    // "string expected".
    if (AtBegin())
        Fail(Peek(), "resource data in the script is not supported; name a file");
    const Token& fileToken = Peek();
    Bytes file = ReadResourceFile(fileToken, String());
    switch (kind) {
        case Kind::Raw:
            Add(type, name, language, std::move(file), where);
            break;
        case Kind::Bitmap:
            Add(type, name, language, BitmapFromFile(file, fileToken.where), where);
            break;
        case Kind::Icon:
        case Kind::Cursor: {
            const bool cursor = kind == Kind::Cursor;
            // An icon or cursor file may hold several images. Each becomes a resource of its own
            // under an id that comes with it, and the group that ties them together is stored
            // under the name the script gave.
            IconGroup group = IconGroupFromFile(file, cursor, m_nextIconId, fileToken.where);
            for (auto& [id, image] : group.images)
                Add(ResourceName::Ordinal(cursor ? kCursor : kIcon), ResourceName::Ordinal(id), language,
                    std::move(image), where);
            Add(type, name, language, std::move(group.group), where);
            break;
        }
    }
}

Bytes Parser::ReadResourceFile(const Token& at, const std::wstring& fileName) {
    std::string name = Narrow(fileName);
    // Scripts write Windows paths, but elsewhere a backslash is an ordinary character of a file
    // name.
    std::replace(name.begin(), name.end(), '\\', '/');
    // The order is the search order: the script's folder, then the include folders as given. The
    // first regular file found wins.
    std::vector<std::filesystem::path> folders{m_scriptFolder};
    folders.insert(folders.end(), m_includeDirs.begin(), m_includeDirs.end());
    for (const std::filesystem::path& folder : folders) {
        // An absolute name replaces the folder when the two are joined, so such a file is found in
        // the first round.
        std::filesystem::path candidate = folder / name;
        if (std::filesystem::is_regular_file(candidate)) {
            // Recorded for the list of dependencies, as an absolute path so that it does not
            // depend on the working directory.
            m_files.push_back(std::filesystem::absolute(candidate));
            std::string bytes = ReadWholeFile(candidate, at.where);
            return Bytes(bytes.begin(), bytes.end());
        }
    }
    Fail(at, "cannot find \"" + name + "\"");
}

void Parser::Add(const ResourceName& type, const ResourceName& name, std::uint16_t language, Bytes data,
                 const SourceLocation& where) {
    // Type, name and language together identify a resource, so the same dialog may exist once per
    // language. The error is placed at the new definition and names the location of the first.
    for (const CompiledResource& other : m_resources)
        if (other.type == type && other.name == name && other.language == language)
            throw CompileError(where, "resource " + name.Describe() + " of type " + type.Describe() +
                                          " is defined twice (first at " + other.where.file + ":" +
                                          std::to_string(other.where.line) + ")");
    m_resources.push_back(CompiledResource{type, name, language, std::move(data), where});
}

}  // namespace platform::rc
