/*
 * Turns the outcome of a file replacement into one sentence for the user. The kind of failure
 * selects a text from the string table, and paths or the system's error text are formatted into
 * it. The order of the arguments must match the placeholders of each text.
 */
#include "foundation/gui/ReplacedFileText.h"

#include "foundation/StringTable.h"
#include "foundation/gui/ShellCommands.h"
#include "resources/resource.h"

namespace {

// The system's text of an error, without the line break and point it ends with.
CString ErrorText(DWORD error) {
    CString text = GetSystemErrorText(error);
    // Strips any mix of these characters from the end, so "Access is denied.\r\n" becomes "Access
    // is denied".
    text.TrimRight(L"\r\n. ");
    return text;
}

}  // namespace

CString WhyNotReplaced(const ReplaceOutcome& outcome, LPCWSTR chosen) {
    // Names the path recorded in the outcome when there is one, otherwise the path the user chose.
    const CString file = outcome.written.IsEmpty() ? CString(chosen) : outcome.written;
    CString text;
    switch (outcome.failure) {
        // Without a failure the result is an empty text.
        case ReplaceFailure::kNone:
            break;
        case ReplaceFailure::kOthersLink:
            text.Format(LoadText(IDS_PLACE_OTHERS_LINK), chosen);
            break;
        case ReplaceFailure::kFolderMissing:
            text.Format(LoadText(IDS_PLACE_FOLDER_MISSING), outcome.missing.GetString(), chosen);
            break;
        case ReplaceFailure::kFolderNotPermitted:
            text.Format(LoadText(IDS_PLACE_FOLDER_NOT_PERMITTED), file.GetString());
            break;
        case ReplaceFailure::kFileNotPermitted:
            text.Format(LoadText(IDS_PLACE_FILE_NOT_PERMITTED), file.GetString());
            break;
        case ReplaceFailure::kNotAFile:
            text.Format(LoadText(IDS_PLACE_NOT_A_FILE), file.GetString());
            break;
        case ReplaceFailure::kNotWritten:
            // The temporary error text lives until the whole call is done, so passing its buffer
            // on is valid.
            text.Format(LoadText(IDS_PLACE_NOT_WRITTEN), file.GetString(), ErrorText(outcome.error).GetString());
            break;
        case ReplaceFailure::kWrittenInPart:
            text.Format(LoadText(IDS_PLACE_WRITTEN_IN_PART), file.GetString(), ErrorText(outcome.error).GetString());
            break;
    }
    return text;
}
