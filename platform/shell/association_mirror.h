// The file associations written under "Software\Classes" (an extension key
// naming a file type, the type's "shell\open\command"), mirrored into the
// freedesktop form: a MIME package with the extensions' globs, a desktop
// entry whose Exec line is the command in desktop-entry quoting, and the
// type's default in mimeapps.list.
//
// The current user's classes go to $XDG_DATA_HOME and $XDG_CONFIG_HOME, the
// machine's to the first of $XDG_DATA_DIRS and $XDG_CONFIG_DIRS, which only
// the superuser may change (like the machine's classes themselves). Files the
// mirror writes carry its mark; it removes only those, and only its own
// entries from mimeapps.list. A default the user chose for a type is kept: the
// mirror then only adds itself to the type's other applications.
#pragma once

#include "platform/win32/registry.h"
#include "platform/win32/types.h"

namespace platform::shell {

// Brings the desktop's form in line with the classes of root
// (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE). ERROR_SUCCESS, or the error of
// the first file that could not be written.
LONG MirrorClasses(HKEY root);

// The registry observer the mirror installs when the program starts (it
// refuses the machine's classes to all but the superuser), for code that
// stands in for it a while and puts it back.
RegistryClassesObserver ClassesMirrorObserver();

}  // namespace platform::shell
