// The class library's document template: the document, frame and view
// classes of one kind of document and its document strings. The application
// keeps its templates in the order they were added (CWinApp::AddDocTemplate)
// and deletes them when it ends.
#pragma once

#include "platform/mfc/afx.h"

class CDocTemplate : public CObject {
public:
    // The fields of the template's document string, a string-table text of
    // nIDResource with the fields separated by '\n'.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    // The document string is read from the resource module now.
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
    ~CDocTemplate() override = default;

    // FALSE (and an empty text) when the field is missing or empty.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;

protected:
    CString m_strDocStrings;
};
