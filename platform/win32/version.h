// Version resources of files: the program file (its linked-in resources) and
// resource module files. The block GetFileVersionInfoW fills holds the
// resource's documented VS_VERSIONINFO bytes (UTF-16 keys and texts) followed by
// the texts in wchar_t form, which VerQueryValueW hands out.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

constexpr WORD VS_VERSION_INFO = 1;  // the resource id of a version resource
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003F;
constexpr DWORD VS_FF_DEBUG = 0x01;
constexpr DWORD VS_FF_PRERELEASE = 0x02;
constexpr DWORD VS_FF_PATCHED = 0x04;
constexpr DWORD VS_FF_PRIVATEBUILD = 0x08;
constexpr DWORD VS_FF_INFOINFERRED = 0x10;
constexpr DWORD VS_FF_SPECIALBUILD = 0x20;
constexpr DWORD VOS_UNKNOWN = 0x00000000;
constexpr DWORD VOS_NT = 0x00040000;
constexpr DWORD VOS__WINDOWS32 = 0x00000004;
constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
constexpr DWORD VFT_UNKNOWN = 0;
constexpr DWORD VFT_APP = 1;
constexpr DWORD VFT_DLL = 2;
constexpr DWORD VFT_STATIC_LIB = 7;
constexpr DWORD VFT2_UNKNOWN = 0;

// The size of the block for GetFileVersionInfoW; 0 with the last error set when
// the file is missing (ERROR_FILE_NOT_FOUND) or has no version resource
// (ERROR_RESOURCE_TYPE_NOT_FOUND). *lpdwHandle (when given) is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);

// Fills the block; fails with ERROR_INSUFFICIENT_BUFFER when dwLen is smaller
// than GetFileVersionInfoSizeW's size.
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);

// "\" gives the VS_FIXEDFILEINFO (length in bytes); "\VarFileInfo\Translation"
// the language and code-page pairs (bytes); "\StringFileInfo\<lang><cp>\<key>"
// a wchar_t text (length in characters with the terminator). Keys compare
// without regard to case.
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
