/*
 * Implements the string template for wide and narrow characters on top of one basic_string member,
 * m_text, which owns the characters and their terminator. The interface counts in int while m_text
 * counts in size_t, so indices and lengths are checked or clamped before they are cast. Families
 * of overloads meet in one worker: trimming in TrimEnds, Left and Right in Mid, formatting in
 * AppendFormatV, text of the other width in Converted. Checks that raise E_INVALIDARG run before
 * m_text is touched, so a rejected call leaves the string as it was.
 */
#include "platform/mfc/cstring.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "platform/mfc/exception.h"
#include "platform/mfc/resource_handle.h"
#include "platform/win32/codepage.h"
#include "platform/win32/crt_format.h"

namespace {

[[noreturn]] void ThrowInvalidArgument() { AfxThrowOleException(E_INVALIDARG); }

// Narrow characters are classified as their 1252 character.
wchar_t AsWide(wchar_t c) { return c; }
// The cast to unsigned char keeps bytes from 0x80 up positive where plain char is signed: 0xE9 is
// looked up as 233, not as -23.
wchar_t AsWide(char c) { return platform::Cp1252ToWide(static_cast<unsigned char>(c)); }

template <class CharT>
bool IsSpace(CharT c) {
    return std::iswspace(static_cast<wint_t>(AsWide(c))) != 0;
}

template <class CharT>
wchar_t Folded(CharT c) {
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(AsWide(c))));
}

wchar_t WithCase(wchar_t c, bool upper) {
    wint_t w = static_cast<wint_t>(c);
    return static_cast<wchar_t>(upper ? std::towupper(w) : std::towlower(w));
}
// A narrow character whose other case 1252 lacks stays as it is.
char WithCase(char c, bool upper) {
    // Goes through the wide overload and back: in a locale that maps it, 0xE9 becomes U+00E9, then
    // U+00C9, then 0xC9. A negative result means that 1252 lacks the character.
    int mapped = platform::WideToCp1252(WithCase(AsWide(c), upper));
    return mapped < 0 ? c : static_cast<char>(mapped);
}

int CompareC(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
int CompareC(const char* a, const char* b) { return std::strcmp(a, b); }

// The first differing pair decides. If b is shorter, its zero differs from a's character, so
// neither text is read past its end. Lower-case values are compared: "_" (0x5F) sorts before "A"
// (folded to 0x61), while Compare puts "A" (0x41) first.
template <class CharT>
int CompareFolded(const CharT* a, const CharT* b) {
    for (;; ++a, ++b) {
        wchar_t fa = Folded(*a), fb = Folded(*b);
        if (fa != fb || *a == 0)
            return fa < fb ? -1 : fa > fb ? 1 : 0;
    }
}

// Lets null count as empty text; the array is static, so the pointer outlives the call.
template <class CharT>
const CharT* OrEmpty(const CharT* text) {
    static constexpr CharT kEmpty[1] = {};
    return text ? text : kEmpty;
}

template <class CharT>
std::size_t LengthOf(const CharT* text) {
    return text ? std::char_traits<CharT>::length(text) : 0;
}

// Converts text of the other width through the ANSI code page.
std::wstring Converted(const char* text, std::size_t length) { return platform::AnsiToWide({text, length}); }
std::string Converted(const wchar_t* text, std::size_t length) { return platform::WideToAnsi({text, length}); }

// Hands the length back so that the check can sit inside the expression that casts it; a negative
// value cast to size_t would become a huge size.
int CheckedLength(int length) {
    if (length < 0)
        ThrowInvalidArgument();
    return length;
}

}  // namespace

template <class CharT>
CStringT<CharT>::CStringT(PCXSTR text) {
    if (text)
        m_text.assign(text);
}

// Takes exactly length characters, zeros included, unlike Append with a length, which stops at the
// first zero. Null is accepted only with length 0.
template <class CharT>
CStringT<CharT>::CStringT(PCXSTR text, int length) {
    if (CheckedLength(length) > 0 && !text)
        ThrowInvalidArgument();
    if (length > 0)
        m_text.assign(text, static_cast<std::size_t>(length));
}

template <class CharT>
CStringT<CharT>::CStringT(PCYSTR text) : CStringT(text, static_cast<int>(LengthOf(text))) {}

template <class CharT>
CStringT<CharT>::CStringT(PCYSTR text, int length) {
    if (CheckedLength(length) > 0 && !text)
        ThrowInvalidArgument();
    if (length > 0) {
        auto converted = Converted(text, static_cast<std::size_t>(length));
        m_text.assign(converted.data(), converted.size());
    }
}

template <class CharT>
CStringT<CharT>::CStringT(const CStringT<YCHAR>& other) : CStringT(other.GetString(), other.GetLength()) {}

// A repeat count of zero or less gives an empty string, where a negative length would raise an
// exception.
template <class CharT>
CStringT<CharT>::CStringT(XCHAR ch, int repeat) {
    if (repeat > 0)
        m_text.assign(static_cast<std::size_t>(repeat), ch);
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::operator=(PCXSTR text) {
    // Assigning a part of this very string is allowed.
    *this = CStringT(text);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::operator=(PCYSTR text) {
    *this = CStringT(text);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::operator=(const CStringT<YCHAR>& other) {
    *this = CStringT(other);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::operator=(XCHAR ch) {
    m_text.assign(1, ch);
    return *this;
}

template <class CharT>
CharT CStringT<CharT>::GetAt(int index) const {
    if (index < 0 || index > GetLength())
        ThrowInvalidArgument();
    return m_text.c_str()[index];
}

template <class CharT>
void CStringT<CharT>::SetAt(int index, XCHAR ch) {
    if (index < 0 || index >= GetLength())
        ThrowInvalidArgument();
    m_text[static_cast<std::size_t>(index)] = ch;
}

template <class CharT>
void CStringT<CharT>::Format(PCXSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

template <class CharT>
void CStringT<CharT>::FormatV(PCXSTR format, va_list args) {
    // Formatted into a new string: the arguments may point into this one.
    CStringT formatted;
    formatted.AppendFormatV(format, args);
    *this = std::move(formatted);
}

template <class CharT>
void CStringT<CharT>::AppendFormat(PCXSTR format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

template <class CharT>
void CStringT<CharT>::AppendFormatV(PCXSTR format, va_list args) {
    // The first pass has no buffer and only measures. The second fills a separate text of that
    // length, and m_text grows only afterwards, so arguments pointing into this string stay
    // readable while they are formatted.
    int length = platform::FormatMsvc(static_cast<CharT*>(nullptr), 0, format, args);
    if (length < 0)
        ThrowInvalidArgument();
    Text formatted(static_cast<std::size_t>(length), CharT{});
    platform::FormatMsvc(formatted.data(), formatted.size(), format, args);
    m_text += formatted;
}

template <class CharT>
void CStringT<CharT>::Append(PCXSTR text) {
    if (text)
        m_text.append(text);
}

template <class CharT>
void CStringT<CharT>::Append(PCXSTR text, int length) {
    if (CheckedLength(length) > 0 && !text)
        ThrowInvalidArgument();
    // A length beyond the text's terminator stops there.
    std::size_t available = 0;
    while (available < static_cast<std::size_t>(length) && text[available])
        ++available;
    m_text.append(text, available);
}

template <class CharT>
int CStringT<CharT>::Compare(PCXSTR text) const {
    return CompareC(m_text.c_str(), OrEmpty(text));
}

template <class CharT>
int CStringT<CharT>::CompareNoCase(PCXSTR text) const {
    return CompareFolded(m_text.c_str(), OrEmpty(text));
}

// The left scan stops at end, so a string made only of targets becomes empty. Trimming "  ab " on
// both sides takes end from 5 to 4 and begin to 2, leaving substr(2, 2), "ab".
template <class CharT>
template <class IsTarget>
CStringT<CharT>& CStringT<CharT>::TrimEnds(bool left, bool right, IsTarget isTarget) {
    std::size_t end = m_text.size();
    if (right)
        while (end > 0 && isTarget(m_text[end - 1]))
            --end;
    std::size_t begin = 0;
    if (left)
        while (begin < end && isTarget(m_text[begin]))
            ++begin;
    m_text = m_text.substr(begin, end - begin);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::Trim() {
    return TrimEnds(true, true, [](CharT c) { return IsSpace(c); });
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::Trim(XCHAR target) {
    return TrimEnds(true, true, [target](CharT c) { return c == target; });
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::Trim(PCXSTR targets) {
    // A null or empty set matches no character, so nothing is trimmed; it does not fall back to
    // white space.
    std::basic_string_view<CharT> set(OrEmpty(targets));
    return TrimEnds(true, true, [set](CharT c) { return set.find(c) != set.npos; });
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimLeft() {
    return TrimEnds(true, false, [](CharT c) { return IsSpace(c); });
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimLeft(XCHAR target) {
    return TrimEnds(true, false, [target](CharT c) { return c == target; });
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimLeft(PCXSTR targets) {
    std::basic_string_view<CharT> set(OrEmpty(targets));
    return TrimEnds(true, false, [set](CharT c) { return set.find(c) != set.npos; });
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimRight() {
    return TrimEnds(false, true, [](CharT c) { return IsSpace(c); });
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimRight(XCHAR target) {
    return TrimEnds(false, true, [target](CharT c) { return c == target; });
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimRight(PCXSTR targets) {
    std::basic_string_view<CharT> set(OrEmpty(targets));
    return TrimEnds(false, true, [set](CharT c) { return set.find(c) != set.npos; });
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::Left(int count) const {
    return Mid(0, count);
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::Right(int count) const {
    int length = GetLength();
    // Clamped before the subtraction, so length - count stays within 0..length: Right(2) of
    // "hello" becomes Mid(3, 2), "lo".
    count = count < 0 ? 0 : count > length ? length : count;
    return Mid(length - count, count);
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::Mid(int first) const {
    return Mid(first, INT_MAX);
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::Mid(int first, int count) const {
    int length = GetLength();
    // Clamping first before count keeps length - first from going negative. Count is compared with
    // that remainder because first + count could overflow: Mid(3) of "hello" arrives with INT_MAX
    // and takes 2 characters.
    first = first < 0 ? 0 : first > length ? length : first;
    count = count < 0 ? 0 : count > length - first ? length - first : count;
    return CStringT(m_text.data() + first, count);
}

template <class CharT>
int CStringT<CharT>::Find(XCHAR ch, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    std::size_t at = m_text.find(ch, static_cast<std::size_t>(start));
    return at == Text::npos ? -1 : static_cast<int>(at);
}

template <class CharT>
int CStringT<CharT>::Find(PCXSTR text, int start) const {
    // Unlike in the character search, start may equal the length, so an empty text is found at the
    // very end: searching "hello" from 5 gives 5.
    if (!text || start < 0 || start > GetLength())
        return -1;
    std::size_t at = m_text.find(text, static_cast<std::size_t>(start));
    return at == Text::npos ? -1 : static_cast<int>(at);
}

template <class CharT>
int CStringT<CharT>::ReverseFind(XCHAR ch) const {
    std::size_t at = m_text.rfind(ch);
    return at == Text::npos ? -1 : static_cast<int>(at);
}

template <class CharT>
int CStringT<CharT>::FindOneOf(PCXSTR characters) const {
    if (!characters)
        return -1;
    std::size_t at = m_text.find_first_of(characters);
    return at == Text::npos ? -1 : static_cast<int>(at);
}

template <class CharT>
int CStringT<CharT>::Replace(XCHAR oldCh, XCHAR newCh) {
    int count = 0;
    for (CharT& c : m_text)
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    return count;
}

// Reads from the unchanged m_text until the result is complete, so both arguments may point into
// this string and inserted text is not searched again: replacing "a" by "aa" in "aba" gives
// "aabaa" and returns 2. A null newText deletes the matches.
template <class CharT>
int CStringT<CharT>::Replace(PCXSTR oldText, PCXSTR newText) {
    std::size_t oldLength = LengthOf(oldText);
    if (oldLength == 0)
        return 0;
    std::basic_string_view<CharT> replacement(OrEmpty(newText));
    Text result;
    int count = 0;
    std::size_t from = 0;
    for (std::size_t at; (at = m_text.find(oldText, from, oldLength)) != Text::npos; from = at + oldLength) {
        result.append(m_text, from, at - from);
        result.append(replacement.data(), replacement.size());
        ++count;
    }
    if (count > 0) {
        result.append(m_text, from);
        m_text = std::move(result);
    }
    return count;
}

template <class CharT>
int CStringT<CharT>::Remove(XCHAR ch) {
    std::size_t before = m_text.size();
    std::erase(m_text, ch);
    return static_cast<int>(before - m_text.size());
}

template <class CharT>
int CStringT<CharT>::Insert(int index, XCHAR ch) {
    return Insert(index, CStringT(ch).GetString());
}

template <class CharT>
int CStringT<CharT>::Insert(int index, PCXSTR text) {
    int length = GetLength();
    index = index < 0 ? 0 : index > length ? length : index;
    // The text is copied first, so it may be a part of this string; null inserts nothing.
    m_text.insert(static_cast<std::size_t>(index), CStringT(text).m_text);
    return GetLength();
}

template <class CharT>
int CStringT<CharT>::Delete(int index, int count) {
    int length = GetLength();
    // Moving a negative index to 0 does not shorten count: Delete(-2, 3) removes the first three
    // characters.
    if (index < 0)
        index = 0;
    if (count > 0 && index < length)
        m_text.erase(static_cast<std::size_t>(index),
                     static_cast<std::size_t>(count < length - index ? count : length - index));
    return GetLength();
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::MakeUpper() {
    for (CharT& c : m_text)
        c = WithCase(c, true);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::MakeLower() {
    for (CharT& c : m_text)
        c = WithCase(c, false);
    return *this;
}

// Splitting "a,,b" at "," from 0 returns "a" and sets start to 2, then returns "b" and sets it to
// 5, then returns an empty string and sets it to -1. So start may lie one past the length, which
// the test against length covers. Callers must stop at -1: passing it back raises E_INVALIDARG.
template <class CharT>
CStringT<CharT> CStringT<CharT>::Tokenize(PCXSTR delimiters, int& start) const {
    if (start < 0)
        ThrowInvalidArgument();
    int length = GetLength();
    if (start < length) {
        if (LengthOf(delimiters) == 0) {
            // The rest is one token; moving start to the end (the class library
            // leaves it where it was) lets the usual loop end.
            CStringT rest = Mid(start);
            start = length;
            return rest;
        }
        std::size_t first = m_text.find_first_not_of(delimiters, static_cast<std::size_t>(start));
        if (first != Text::npos) {
            std::size_t end = m_text.find_first_of(delimiters, first);
            if (end == Text::npos)
                end = m_text.size();
            start = static_cast<int>(end) + 1;
            return CStringT(m_text.data() + first, static_cast<int>(end - first));
        }
    }
    start = -1;
    return CStringT();
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::SpanIncluding(PCXSTR characters) const {
    // Without characters nothing belongs to the span, so it is empty; SpanExcluding returns the
    // whole string in that case. The test also keeps null away from the search.
    std::size_t end = LengthOf(characters) == 0 ? 0 : m_text.find_first_not_of(characters);
    return Left(end == Text::npos ? GetLength() : static_cast<int>(end));
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::SpanExcluding(PCXSTR characters) const {
    std::size_t end = LengthOf(characters) == 0 ? Text::npos : m_text.find_first_of(characters);
    return Left(end == Text::npos ? GetLength() : static_cast<int>(end));
}

// Grows the string itself, not just its capacity: GetLength includes the added zeros until
// ReleaseBuffer cuts them off. A longer text is not shortened. The pointer must not be used after
// an operation that may reallocate m_text.
template <class CharT>
CharT* CStringT<CharT>::GetBuffer(int minLength) {
    if (static_cast<std::size_t>(CheckedLength(minLength)) > m_text.size())
        m_text.resize(static_cast<std::size_t>(minLength));
    return m_text.data();
}

template <class CharT>
CharT* CStringT<CharT>::GetBufferSetLength(int length) {
    m_text.resize(static_cast<std::size_t>(CheckedLength(length)));
    return m_text.data();
}

template <class CharT>
void CStringT<CharT>::ReleaseBuffer(int newLength) {
    // Only -1 asks for the search; other negative lengths raise an exception in
    // ReleaseBufferSetLength. After GetBuffer(10) on an empty string and writing "hey" with its
    // zero, the length becomes 3. With no zero in the buffer it stays as it is.
    if (newLength == -1) {
        std::size_t end = m_text.find(CharT{});
        if (end != Text::npos)
            m_text.resize(end);
        return;
    }
    ReleaseBufferSetLength(newLength);
}

template <class CharT>
void CStringT<CharT>::ReleaseBufferSetLength(int newLength) {
    if (static_cast<std::size_t>(CheckedLength(newLength)) > m_text.size())
        ThrowInvalidArgument();
    m_text.resize(static_cast<std::size_t>(newLength));
}

template <class CharT>
void CStringT<CharT>::Preallocate(int length) {
    m_text.reserve(static_cast<std::size_t>(CheckedLength(length)));
}

template <class CharT>
BOOL CStringT<CharT>::LoadString(UINT id) {
    const wchar_t* text = nullptr;
    // A buffer size of 0 makes LoadStringW store a read-only pointer to the resource itself in
    // text and return its length. The text need not be zero-terminated, so the length must go with
    // it.
    const int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (!text || length <= 0)
        return FALSE;
    *this = CStringT(CStringW(text, length));
    return TRUE;
}

// Reserving the full size first avoids growing twice. b arrives as a pointer and is read up to its
// first zero, while a is taken whole.
template <class CharT>
CStringT<CharT> CStringT<CharT>::Concat(const Text& a, PCXSTR b) {
    CStringT result;
    std::size_t bLength = LengthOf(b);
    result.m_text.reserve(a.size() + bLength);
    result.m_text.append(a);
    result.m_text.append(OrEmpty(b), bLength);
    return result;
}

// The header declares these two instantiations extern and the member bodies are only here, so
// another character type would need its own line.
template class CStringT<wchar_t>;
template class CStringT<char>;

