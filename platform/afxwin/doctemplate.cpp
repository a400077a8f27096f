#include "platform/afxwin/doctemplate.h"

#include "platform/afxwin/winthread.h"

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
    if (nIDResource != 0)
        m_strDocStrings.LoadString(nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    rString.Empty();
    int start = 0;
    for (int field = 0; field < index; ++field) {
        start = m_strDocStrings.Find(L'\n', start);
        if (start < 0)
            return FALSE;
        ++start;
    }
    int end = m_strDocStrings.Find(L'\n', start);
    rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return rString.IsEmpty() ? FALSE : TRUE;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate != nullptr)
        m_docTemplates.push_back(pTemplate);
}

// A position is the 1-based index of the next template; null after the last.
POSITION CWinApp::GetFirstDocTemplatePosition() const {
    return m_docTemplates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& rPosition) const {
    auto index = static_cast<std::size_t>(reinterpret_cast<INT_PTR>(rPosition));
    if (index == 0 || index > m_docTemplates.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    rPosition = index < m_docTemplates.size() ? reinterpret_cast<POSITION>(static_cast<INT_PTR>(index + 1)) : nullptr;
    return m_docTemplates[index - 1];
}

void CWinApp::DeleteDocTemplates() {
    for (CDocTemplate* docTemplate : m_docTemplates)
        delete docTemplate;
    m_docTemplates.clear();
}
