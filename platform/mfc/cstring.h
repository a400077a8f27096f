// CString (wide) and CStringA (narrow): the class library's strings.
//
// Narrow and wide strings convert into each other through the ANSI code page
// (1252), as the class library converts them. Formatting follows the Windows
// runtime's conventions (platform/win32/crt_format.h); pass a CString argument
// as GetString() or (LPCTSTR): objects cannot travel through "...".
// Out-of-range indices, negative lengths and invalid formats raise a
// COleException with E_INVALIDARG; running out of memory a CMemoryException.
// White space and case follow the C library's classification of the current
// locale (narrow characters are judged as their 1252 character).
#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

#include "platform/mfc/allocator.h"
#include "platform/win32/types.h"

template <class CharT>
class CStringT {
public:
    using XCHAR = CharT;
    using PXSTR = CharT*;
    using PCXSTR = const CharT*;
    using YCHAR = std::conditional_t<std::is_same_v<CharT, wchar_t>, char, wchar_t>;
    using PCYSTR = const YCHAR*;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT(PCXSTR text);  // null: empty
    CStringT(PCXSTR text, int length);
    CStringT(PCYSTR text);  // converted through the ANSI code page
    CStringT(PCYSTR text, int length);
    CStringT(const CStringT<YCHAR>& other);
    explicit CStringT(XCHAR ch, int repeat = 1);
    ~CStringT() = default;

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(PCXSTR text);
    CStringT& operator=(PCYSTR text);
    CStringT& operator=(const CStringT<YCHAR>& other);
    CStringT& operator=(XCHAR ch);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    PCXSTR GetString() const { return m_text.c_str(); }
    operator PCXSTR() const { return m_text.c_str(); }

    // Index 0..length (the terminator may be read); SetAt 0..length-1.
    XCHAR GetAt(int index) const;
    XCHAR operator[](int index) const { return GetAt(index); }
    void SetAt(int index, XCHAR ch);

    void Format(PCXSTR format, ...);
    void FormatV(PCXSTR format, va_list args);
    void AppendFormat(PCXSTR format, ...);
    void AppendFormatV(PCXSTR format, va_list args);

    void Append(PCXSTR text);
    void Append(PCXSTR text, int length);
    void Append(const CStringT& text) { m_text += text.m_text; }
    void AppendChar(XCHAR ch) { m_text += ch; }
    CStringT& operator+=(const CStringT& text) {
        Append(text);
        return *this;
    }
    CStringT& operator+=(PCXSTR text) {
        Append(text);
        return *this;
    }
    CStringT& operator+=(XCHAR ch) {
        AppendChar(ch);
        return *this;
    }

    // <0, 0 or >0 as the C library's string comparison (up to the first zero).
    int Compare(PCXSTR text) const;
    int CompareNoCase(PCXSTR text) const;

    // Trimming without characters removes white space.
    CStringT& Trim();
    CStringT& Trim(XCHAR target);
    CStringT& Trim(PCXSTR targets);
    CStringT& TrimLeft();
    CStringT& TrimLeft(XCHAR target);
    CStringT& TrimLeft(PCXSTR targets);
    CStringT& TrimRight();
    CStringT& TrimRight(XCHAR target);
    CStringT& TrimRight(PCXSTR targets);

    // Counts and positions are clamped to the string: a negative count takes
    // nothing, a count beyond the end takes the rest.
    CStringT Left(int count) const;
    CStringT Right(int count) const;
    CStringT Mid(int first) const;
    CStringT Mid(int first, int count) const;

    // Index of the first match at or after start, or -1.
    int Find(XCHAR ch, int start = 0) const;
    int Find(PCXSTR text, int start = 0) const;
    int ReverseFind(XCHAR ch) const;
    int FindOneOf(PCXSTR characters) const;

    // Each returns the number of replacements or removals.
    int Replace(XCHAR oldCh, XCHAR newCh);
    int Replace(PCXSTR oldText, PCXSTR newText);  // an empty oldText replaces nothing
    int Remove(XCHAR ch);
    // Each returns the new length; the index is clamped to the string.
    int Insert(int index, XCHAR ch);
    int Insert(int index, PCXSTR text);
    int Delete(int index, int count = 1);

    CStringT& MakeUpper();
    CStringT& MakeLower();

    // The next token at or after start, skipping leading delimiters; start
    // moves past the token's delimiter, or becomes -1 (with an empty result)
    // when no token is left. Without delimiters the rest is one token.
    CStringT Tokenize(PCXSTR delimiters, int& start) const;
    CStringT SpanIncluding(PCXSTR characters) const;
    CStringT SpanExcluding(PCXSTR characters) const;

    // Direct access: the buffer has room for at least minLength characters and
    // a terminator. After writing, ReleaseBuffer sets the length (-1: up to the
    // first zero within the buffer).
    PXSTR GetBuffer() { return m_text.data(); }
    PXSTR GetBuffer(int minLength);
    PXSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength);
    void Preallocate(int length);

    // The string-table text of an id from the class library's resource module
    // (AfxGetResourceHandle); FALSE and the string unchanged when there is none.
    BOOL LoadString(UINT id);

    friend CStringT operator+(const CStringT& a, const CStringT& b) { return Concat(a.m_text, b.GetString()); }
    friend CStringT operator+(const CStringT& a, PCXSTR b) { return Concat(a.m_text, b); }
    friend CStringT operator+(PCXSTR a, const CStringT& b) { return CStringT(a) + b; }
    friend CStringT operator+(const CStringT& a, XCHAR b) {
        CStringT result(a);
        result.AppendChar(b);
        return result;
    }
    friend CStringT operator+(XCHAR a, const CStringT& b) { return CStringT(a) + b; }

    friend bool operator==(const CStringT& a, const CStringT& b) { return a.Compare(b) == 0; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return a.Compare(b) != 0; }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator<(PCXSTR a, const CStringT& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(PCXSTR a, const CStringT& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const CStringT& a, PCXSTR b) { return a.Compare(b) <= 0; }
    friend bool operator<=(PCXSTR a, const CStringT& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const CStringT& a, PCXSTR b) { return a.Compare(b) >= 0; }
    friend bool operator>=(PCXSTR a, const CStringT& b) { return b.Compare(a) <= 0; }

private:
    using Text = std::basic_string<CharT, std::char_traits<CharT>, platform::MfcAllocator<CharT>>;

    static CStringT Concat(const Text& a, PCXSTR b);
    template <class IsTarget>
    CStringT& TrimEnds(bool left, bool right, IsTarget isTarget);

    Text m_text;
};

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CString = CStringW;

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;
