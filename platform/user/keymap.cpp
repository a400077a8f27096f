// Keys: Qt's key codes to virtual keys, and the characters keys type on a
// US keyboard layout (for messages that did not come from the desktop).
#include "platform/user/input.h"
#include "platform/user/internal/input.h"
#include "platform/user/internal/queue.h"

#include <array>
#include <cwctype>

namespace platform::user {

namespace {

// Turns keys into messages' worth of data in two steps: a Qt key code with its modifiers becomes a
// virtual key, and a virtual key becomes a scan code, an extended-key answer or the text it types.
// Letters, digits and function keys are computed from their ranges, while irregular keys come from
// constant tables searched in order, first match winning. The functions do not call each other and
// keep no state beyond the tables; the caller passes in the 256-byte key state where Shift,
// Control or Caps Lock matter.
struct KeyPair {
    int qt;
    UINT vk;
};

// Both characters of a US key lead to the same virtual key, since Qt may report the character
// typed rather than the key: Key_Semicolon and Key_Colon both give VK_OEM_1, and Key_Exclam gives
// '1'.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE},     {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE},     {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},    {Qt::Key_Clear, VK_CLEAR},       {Qt::Key_Home, VK_HOME},
    {Qt::Key_End, VK_END},           {Qt::Key_Left, VK_LEFT},         {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},         {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},     {Qt::Key_Shift, VK_SHIFT},       {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},          {Qt::Key_AltGr, VK_MENU},        {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_CapsLock, VK_CAPITAL},  {Qt::Key_NumLock, VK_NUMLOCK},   {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Menu, VK_APPS},         {Qt::Key_Help, VK_HELP},         {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Colon, VK_OEM_1},       {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA},   {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},   {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},      {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},   {Qt::Key_AsciiTilde, VK_OEM_3},  {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},   {Qt::Key_Backslash, VK_OEM_5},   {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},    {Qt::Key_Exclam, '1'},           {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},       {Qt::Key_Dollar, '4'},           {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},      {Qt::Key_Ampersand, '7'},        {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},        {Qt::Key_ParenRight, '0'},
};

// Keys of the numeric keypad.
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},    {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
    {Qt::Key_Enter, VK_RETURN},
};

// A US layout: the key, then its character without and with Shift.
struct KeyCharacters {
    UINT vk;
    wchar_t plain;
    wchar_t shifted;
};

// Letters and digits are absent because CharactersForKey answers them before it searches here.
// Keypad operators and control characters hold the same value twice, so Shift leaves them
// unchanged.
constexpr KeyCharacters kCharacters[] = {
    {VK_SPACE, L' ', L' '},      {VK_OEM_1, L';', L':'},     {VK_OEM_PLUS, L'=', L'+'},
    {VK_OEM_COMMA, L',', L'<'},  {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PERIOD, L'.', L'>'},
    {VK_OEM_2, L'/', L'?'},      {VK_OEM_3, L'`', L'~'},     {VK_OEM_4, L'[', L'{'},
    {VK_OEM_5, L'\\', L'|'},     {VK_OEM_6, L']', L'}'},     {VK_OEM_7, L'\'', L'"'},
    {VK_MULTIPLY, L'*', L'*'},   {VK_ADD, L'+', L'+'},       {VK_SUBTRACT, L'-', L'-'},
    {VK_DECIMAL, L'.', L'.'},    {VK_DIVIDE, L'/', L'/'},    {VK_RETURN, L'\r', L'\r'},
    {VK_ESCAPE, 0x1B, 0x1B},     {VK_BACK, 0x08, 0x08},      {VK_TAB, L'\t', L'\t'},
};

// The high bit of a key's state byte means held down; the low bit is the toggle, which
// CharactersForKey reads itself for Caps Lock.
bool Down(const std::array<BYTE, 256>& keys, int vk) { return (keys[vk] & 0x80) != 0; }

}  // namespace

// Tests run from the most specific to the most general: keypad, computed ranges, table, then
// VK_PACKET for a remaining character code. Qt's non-character keys start at 0x01000000, and those
// without an entry give 0.
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad must come first, because Qt uses the same codes for both sets: Key_5 is
    // VK_NUMPAD5 with this modifier and '5' without it. Keypad keys not matched here, such as
    // Key_Home, fall through to the general table.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + (key - Qt::Key_0);
        for (const KeyPair& k : kKeypad)
            if (k.qt == key)
                return k.vk;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qt == key)
            return k.vk;
    // Other characters (letters of other layouts) arrive as packets of text.
    return (key > 0 && key < 0x01000000) ? VK_PACKET : 0;
}

// The table is built once, on the first call. A key without an entry, or a value of 256 or more,
// gives 0.
UINT ScanCodeOfKey(UINT vk) {
    // The set-1 make codes of a US keyboard (the ones Windows puts in bits
    // 16-23 of a key message's lParam), by virtual key.
    static const std::array<BYTE, 256> codes = [] {
        std::array<BYTE, 256> c{};
        // The string follows the keyboard's order, not the numeric one, so '1' gets 0x02, '9' gets
        // 0x0A and '0' comes last with 0x0B.
        const char* const row1 = "1234567890";
        for (int i = 0; i < 10; ++i)
            c[static_cast<unsigned char>(row1[i])] = static_cast<BYTE>(0x02 + i);
        // Codes run on along a letter row, so only the first is given: Q is 0x10, W is 0x11 and P
        // is 0x19.
        auto letters = [&](const char* keys, BYTE first) {
            for (int i = 0; keys[i]; ++i)
                c[static_cast<unsigned char>(keys[i])] = static_cast<BYTE>(first + i);
        };
        letters("QWERTYUIOP", 0x10);
        letters("ASDFGHJKL", 0x1E);
        letters("ZXCVBNM", 0x2C);
        // Some keys share a code on purpose, as VK_HOME and VK_NUMPAD7 do with 0x47, or VK_OEM_2
        // and VK_DIVIDE with 0x35. IsExtendedKey tells such pairs apart.
        const std::pair<UINT, BYTE> keys[] = {
            {VK_ESCAPE, 0x01},   {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},  {VK_BACK, 0x0E},
            {VK_TAB, 0x0F},      {VK_OEM_4, 0x1A},     {VK_OEM_6, 0x1B},     {VK_RETURN, 0x1C},
            {VK_CONTROL, 0x1D},  {VK_LCONTROL, 0x1D},  {VK_RCONTROL, 0x1D},  {VK_OEM_1, 0x27},
            {VK_OEM_7, 0x28},    {VK_OEM_3, 0x29},     {VK_SHIFT, 0x2A},     {VK_LSHIFT, 0x2A},
            {VK_OEM_5, 0x2B},    {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34}, {VK_OEM_2, 0x35},
            {VK_RSHIFT, 0x36},   {VK_MULTIPLY, 0x37},  {VK_MENU, 0x38},      {VK_LMENU, 0x38},
            {VK_RMENU, 0x38},    {VK_SPACE, 0x39},     {VK_CAPITAL, 0x3A},   {VK_NUMLOCK, 0x45},
            {VK_PAUSE, 0x45},    {VK_SCROLL, 0x46},    {VK_HOME, 0x47},      {VK_UP, 0x48},
            {VK_PRIOR, 0x49},    {VK_SUBTRACT, 0x4A},  {VK_LEFT, 0x4B},      {VK_CLEAR, 0x4C},
            {VK_RIGHT, 0x4D},    {VK_ADD, 0x4E},       {VK_END, 0x4F},       {VK_DOWN, 0x50},
            {VK_NEXT, 0x51},     {VK_INSERT, 0x52},    {VK_DELETE, 0x53},    {VK_OEM_102, 0x56},
            {VK_F11, 0x57},      {VK_F12, 0x58},       {VK_LWIN, 0x5B},      {VK_RWIN, 0x5C},
            {VK_APPS, 0x5D},     {VK_NUMPAD0, 0x52},   {VK_NUMPAD1, 0x4F},   {VK_NUMPAD2, 0x50},
            {VK_NUMPAD3, 0x51},  {VK_NUMPAD4, 0x4B},   {VK_NUMPAD5, 0x4C},   {VK_NUMPAD6, 0x4D},
            {VK_NUMPAD7, 0x47},  {VK_NUMPAD8, 0x48},   {VK_NUMPAD9, 0x49},   {VK_DECIMAL, 0x53},
            {VK_DIVIDE, 0x35},
        };
        for (const auto& [key, code] : keys)
            c[key] = code;
        // Only F1 to F10 are consecutive, 0x3B to 0x44; F11 and F12 have their own entries above.
        for (UINT f = 0; f < 10; ++f)
            c[VK_F1 + f] = static_cast<BYTE>(0x3B + f);
        return c;
    }();
    return vk < codes.size() ? codes[vk] : 0;
}

// VK_RETURN is not extended for either Enter key, because VirtualKeyFromQt maps both to that one
// value. VK_RSHIFT needs no flag, as its scan code already differs from the left key's.
bool IsExtendedKey(UINT vk) {
    switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_APPS:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

// Gives an empty string for a key that types nothing. The order of the tests matters: letters have
// their own Control rule, and the general Control test must precede digits and the table.
std::wstring CharactersForKey(UINT vk, const std::array<BYTE, 256>& keys) {
    bool shift = Down(keys, VK_SHIFT);
    bool control = Down(keys, VK_CONTROL);
    bool caps = (keys[VK_CAPITAL] & 0x01) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter types the control characters 1 to 26: Ctrl+C gives 'C' - 'A' + 1 =
        // 3. With Alt held too, the letter is typed as usual.
        if (control && !Down(keys, VK_MENU))
            return std::wstring(1, static_cast<wchar_t>(vk - 'A' + 1));
        // Shift and Caps Lock cancel out: either alone gives 'A', both together give 'a'.
        bool upper = shift != caps;
        return std::wstring(1, static_cast<wchar_t>(upper ? vk : std::towlower(static_cast<wint_t>(vk))));
    }
    // Control silences the other keys, so Ctrl+5 types nothing. Escape and Space go on to the
    // table and keep their normal character.
    if (control) {
        switch (vk) {
        case VK_OEM_4: return std::wstring(1, 0x1B);
        case VK_OEM_5: return std::wstring(1, 0x1C);
        case VK_OEM_6: return std::wstring(1, 0x1D);
        case VK_BACK: return std::wstring(1, 0x7F);
        case VK_RETURN: return std::wstring(1, L'\n');
        default: break;
        }
        if (vk != VK_ESCAPE && vk != VK_SPACE)
            return {};
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by digit, so the string starts with the character of Shift+0; Shift+2 picks
        // index 2, '@'. Caps Lock has no effect on digits.
        static const wchar_t kShiftedDigits[] = L")!@#$%^&*(";
        return std::wstring(1, shift ? kShiftedDigits[vk - '0'] : static_cast<wchar_t>(vk));
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return std::wstring(1, static_cast<wchar_t>(L'0' + (vk - VK_NUMPAD0)));
    for (const KeyCharacters& k : kCharacters)
        if (k.vk == vk)
            return std::wstring(1, shift ? k.shifted : k.plain);
    return {};
}

}  // namespace platform::user
