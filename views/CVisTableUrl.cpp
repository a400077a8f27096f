// "Open URL in Browser" of the table's cell pop-up. A URL sample comes from
// the trace file, so only an http or https address goes to the shell: a path,
// a "file:" address or a program would run with the user's rights. The
// address is checked when the entry is offered and again just before opening.
#include <cwchar>
#include <cwctype>

#include "datatypes/StringSampleText.h"
#include "document/COrvalenDoc.h"
#include "document/ISignal.h"
#include "foundation/gui/ShellCommands.h"
#include "views/CVisTable.h"

bool CVisTable::IsWebAddress(const CString& text) {
    for (const wchar_t* scheme : {L"http://", L"https://"}) {
        const int length = static_cast<int>(std::wcslen(scheme));
        if (text.GetLength() > length && text.Left(length).CompareNoCase(scheme) == 0) {
            // A host must follow, and nothing may hide in control characters.
            const wchar_t first = text[length];
            if (first == L'/' || first == L'?' || first == L'#' || std::iswspace(first))
                return false;
            for (int i = 0; i < text.GetLength(); ++i)
                if (std::iswcntrl(text[i]))
                    return false;
            return true;
        }
    }
    return false;
}

CString CVisTable::GetCellUrl() {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || !m_hitTime || m_hitColumn < 0 ||
        static_cast<std::size_t>(m_hitColumn) >= document->GetSignals().size())
        return CString();
    doc::Signal* signal = document->GetSignals()[static_cast<std::size_t>(m_hitColumn)];
    if (!signal->IsUrlType())
        return CString();
    // The block stays locked while its bytes are read.
    std::int64_t blockTime = *m_hitTime;
    std::int64_t blockEnd = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t firstIndex = 0;
    doc::SignalDataLock lock(signal, blockTime, blockEnd, data, times, firstIndex);
    std::int64_t sampleTime = 0;
    RawSample raw;
    if (lock.GetCount() == 0 || !signal->GetSampleAtTime(*m_hitTime, nullptr, &sampleTime, nullptr, nullptr, &raw) ||
        sampleTime != *m_hitTime || raw.data == nullptr)
        return CString();
    // Exactly the sample's bytes: samples are not terminated.
    const CString address = string_text::UrlText(static_cast<const std::uint8_t*>(raw.data), raw.size, true);
    return IsWebAddress(address) ? address : CString();
}

void CVisTable::OnUpdateOpenUrl(CCmdUI* ui) { ui->Enable(!GetCellUrl().IsEmpty()); }

void CVisTable::OnOpenUrl() {
    const CString url = GetCellUrl();
    if (IsWebAddress(url))
        ExecuteShellCommand(m_hWnd, nullptr, url, SW_SHOWNORMAL, nullptr, nullptr, false, nullptr);
}
