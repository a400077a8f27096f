// The Windows basic types, with the documented widths (LONG and DWORD are 32 bits
// here as on Windows, whatever the width of the C type long). wchar_t is 32 bits on
// Linux: wide strings stay wchar_t, and UTF-16 appears only where a file format,
// a byte count or a peer needs it.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using BOOL = int;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using INT = int;
using UINT = unsigned int;
using PUINT = UINT*;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using LONG64 = std::int64_t;
using ULONG64 = std::uint64_t;
using DWORD64 = std::uint64_t;
using DWORDLONG = std::uint64_t;
using INT8 = std::int8_t;
using UINT8 = std::uint8_t;
using INT16 = std::int16_t;
using UINT16 = std::uint16_t;
using INT32 = std::int32_t;
using UINT32 = std::uint32_t;
using INT64 = std::int64_t;
using UINT64 = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using PDWORD_PTR = DWORD_PTR*;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using LCID = DWORD;
using LANGID = WORD;

using WCHAR = wchar_t;
using TCHAR = wchar_t;  // the program is built for Unicode only
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using LPCTSTR = const wchar_t*;
using PSTR = char*;
using PCSTR = const char*;
using PWSTR = wchar_t*;
using PCWSTR = const wchar_t*;

using VOID = void;
using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBOOL = BOOL*;
using PBOOL = BOOL*;
using LPWORD = WORD*;

using HANDLE = void*;
using PHANDLE = HANDLE*;
using HMODULE = struct HINSTANCE__*;
using HINSTANCE = HMODULE;
using HKEY = struct HKEY__*;
using PHKEY = HKEY*;
using HRSRC = struct HRSRC__*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
// A function found at run time (GetProcAddress), cast to its real type
// before the call. void (*)() is the generic function type, which converts to
// and from every function type without the compiler's cast warning.
using FARPROC = void (*)();

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using COLORREF = DWORD;  // 0x00BBGGRR

#ifndef TRUE
// BOOL is an int and any nonzero value counts as true, so results are better tested against FALSE
// than compared with TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The same bit pattern as the pseudo handle from GetCurrentProcess, so the two cannot be told
// apart by value.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
// The largest DWORD, kept apart from real durations: Sleep tests for it before treating its
// argument as milliseconds.
#define INFINITE 0xFFFFFFFFu
// In characters, with the terminating null included, so a path in such a buffer has at most 259.
#define MAX_PATH 260

#define CALLBACK
#define WINAPI
#define APIENTRY
#define STDMETHODCALLTYPE
#define CONST const
#define IN
#define OUT
#define OPTIONAL
// Evaluates p and discards it, which keeps the compiler from warning about an unused parameter.
#define UNREFERENCED_PARAMETER(p) ((void)(p))

// The L is pasted onto the argument as written, so it must be a literal; a macro name would become
// a new identifier instead of being expanded.
#define _T(x) L##x
#define TEXT(x) L##x

// Makers and takers of words and colours.
constexpr WORD MAKEWORD(unsigned low, unsigned high) {
    // Bits above the low byte of each argument are dropped: MAKEWORD(0x34, 0x12) is 0x1234.
    return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8));
}
constexpr LONG MAKELONG(unsigned low, unsigned high) {
    // The shift is done unsigned, since a high word of 0x8000 or more reaches the sign bit. Such a
    // result is negative as a LONG.
    return static_cast<LONG>((low & 0xFFFF) | ((high & 0xFFFFu) << 16));
}
// Bits above the low 32 are ignored by both LOWORD and HIWORD, so a 64-bit parameter can be passed
// as it is.
constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR value) { return static_cast<BYTE>(value & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR value) { return static_cast<BYTE>((value >> 8) & 0xFF); }
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
    // Going through DWORD stops the sign from spreading into the upper half: low 1 and high 0x8000
    // give 0x80000001, not 0xFFFFFFFF80000001. MAKELPARAM and MAKELRESULT do the same.
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
constexpr LPARAM MAKELPARAM(unsigned low, unsigned high) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
constexpr LRESULT MAKELRESULT(unsigned low, unsigned high) {
    return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(low, high)));
}
// Signed coordinates packed into an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
// The cast to SHORT brings back the sign: a high word of 0xFFF6 is -10, where HIWORD alone would
// give 65526.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    // Red is in the lowest byte, the reverse of the usual web notation: RGB(255, 128, 0) is
    // 0x000080FF. Each part is cut to 8 bits, not clamped, so 256 becomes 0.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;
using PPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;
using PSIZE = SIZE*;

// Right and bottom are exclusive.
struct RECT {
    // Since the far edges are exclusive, width is right - left: 10 to 30 is 20 wide, and equal
    // edges mean empty.
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using PRECT = RECT*;
using LPCRECT = const RECT*;

struct POINTS {
    SHORT x;
    SHORT y;
};

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    // Two 32-bit halves with 4-byte alignment, so join them with shifts, as FileTimeTicks does,
    // instead of casting the pointer to a 64-bit one. The tick count 0x123456789 has low part
    // 0x23456789 and high part 1.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;
using PFILETIME = FILETIME*;

struct SYSTEMTIME {
    // The year is written in full, months run from 1 to 12, and the day of the week counts from 0
    // for Sunday. The day of the week stands before the day of the month, which matters when
    // initialising by position.
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
using PSYSTEMTIME = SYSTEMTIME*;

union LARGE_INTEGER {
    // The halves overlay QuadPart with the low one first, which matches a little-endian processor.
    // Only the high half is signed: -1 is LowPart 0xFFFFFFFF and HighPart -1.
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

struct GUID {
    // The fields fill 16 bytes without padding.
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using CLSID = GUID;
using IID = GUID;
using REFGUID = const GUID&;
using REFCLSID = const GUID&;
using REFIID = const GUID&;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }

// HRESULTs with their documented values.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
// Only the sign decides, so S_FALSE counts as success; a comparison with S_OK would miss it.
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT HRESULT_FROM_WIN32(unsigned long error) {
    // Zero stays S_OK, and a value that is already a failing HRESULT passes through unchanged.
    // Other codes get the failure bit and facility 7: error 5 becomes 0x80070005, which is
    // E_ACCESSDENIED.
    return static_cast<HRESULT>(error) <= 0
               ? static_cast<HRESULT>(error)
               : static_cast<HRESULT>((error & 0x0000FFFF) | (7u << 16) | 0x80000000u);
}
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Integer helpers the code uses as on Windows.
// MulDiv: number * numerator / denominator, rounded half away from zero; -1 on a zero denominator.
inline int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    // Widened before multiplying, so the product of two ints cannot overflow.
    long long product = static_cast<long long>(number) * numerator;
    // Rounding works on magnitudes, with half the divisor added first: 5 * 1 / 2 is (5 + 1) / 2 =
    // 3, and -5 gives -3 once the sign is put back.
    long long half = (denominator < 0 ? -static_cast<long long>(denominator) : denominator) / 2;
    bool negative = (product < 0) != (denominator < 0);
    long long magnitude = (product < 0 ? -product : product) + half;
    long long quotient = magnitude / (denominator < 0 ? -static_cast<long long>(denominator) : denominator);
    // A result too large for an int also gives -1, which a caller cannot tell from a true quotient
    // of -1.
    if (quotient > 0x7FFFFFFF)
        return -1;
    return static_cast<int>(negative ? -quotient : quotient);
}
