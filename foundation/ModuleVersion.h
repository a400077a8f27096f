// The version resource of a module, and what the program derives from its own:
// the language of its user-interface resources, the language resource module
// it loads at start-up and the product version it shows.
#pragma once

#include "platform/mfc/afx.h"

// A module's fixed version information (the inherited fields) with the
// language and code page of its first translation.
class CModuleVersion : public VS_FIXEDFILEINFO {
public:
    CModuleVersion();
    virtual ~CModuleVersion();
    CModuleVersion(const CModuleVersion&) = delete;
    CModuleVersion& operator=(const CModuleVersion&) = delete;

    // Reads the version resource of a loaded module (null: the program). True
    // when the fixed information carries its signature; never raises.
    bool GetFileVersionInfo(LPCWSTR moduleName);

    // The language of the first translation; 0 before a resource was read.
    WORD GetLanguage() const;

    // A string value ("ProductName") of the block of the translation's
    // language and code page; empty before a resource was read or when missing.
    CString GetValue(LPCWSTR key) const;

private:
    BYTE* m_versionData = nullptr;  // owned, the block GetFileVersionInfoW filled
    WORD m_language = 0;
    WORD m_codePage = 1252;  // until a translation is read
};

// "de" when the program's version resource is German (1031), else "en"; empty
// when the program has no readable version resource.
CString GetResourceLanguageCode();

// Loads the language resource module beside the program (the program file
// with the extension ".de" or ".en", appended when the program has none) and
// makes it the class library's resource module. False, with the program's
// own resources kept, when the language is unknown or the module is missing.
bool LoadLanguageDll();

// The last word of the program's product name when it holds a '.' ("12.3"):
// major and minor get its numbers before and after the first '.'. Otherwise
// empty, with major and minor left as they were.
CString GetProductVersion(int& major, int& minor);

// The program's own file version ("FileVersion" and the two numbers); empty
// and 0 when the program has no readable version resource.
void QueryOwnFileVersion(CString& fileVersion, unsigned& versionMS, unsigned& versionLS);
// Whether the program's build number (the low word of the version's second
// number) is 0, as in a development build.
bool IsDevelopmentBuild();
