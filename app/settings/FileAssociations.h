// The program's file associations in the registry: the file type
// "orvalen.Trace" for ".ovtrace" and ".ov3trace", its icon and open command,
// and the program's key below "Applications", for the current user
// (HKEY_CURRENT_USER) or for all users (HKEY_LOCAL_MACHINE). The platform
// mirrors these classes into the desktop's MIME data and desktop entries.
#pragma once

#include "platform/mfc/afx.h"

// Writes the registration after removing the old one. False when the old one
// could not be removed or the program's file name is not one of the
// program's own (nothing written then), or when any key or value could not
// be written.
bool RegisterFileAssociations(bool currentUser, const CString& programPath, const CString& applicationName,
                              const CString& languageCode);

// Removes the file type, the extension keys (older names included), the
// program's "Applications" key when its name is the program's own, and, for
// the current user, the choices the file manager remembered for the
// extensions. True when every one is gone or was not there.
bool UnregisterFileAssociations(bool currentUser, const CString& programPath);

// Deletes the key and everything below it; true when it is gone (also when it
// was not there).
bool DeleteRegistryTree(HKEY root, const CString& subKey);

// The file name of the path (after its last '/') when it is one of the
// executable names of this program or its sibling viewer, else empty.
CString GetOwnExecutableName(const CString& programPath);
