// The captions of the controls of a dialog template, read from its bytes in
// either layout (DLGTEMPLATEEX or the classic DLGTEMPLATE), separated by
// single spaces; ordinal captions give no text. Every read stays within the
// bytes: a template that ends early or is damaged gives the captions read
// before the damage.
#pragma once

#include "platform/mfc/cstring.h"

#include <cstddef>

CString ReadDialogTemplateCaptions(const void* data, std::size_t size);
