// The graph window's part in chain dimensioning: the Flags tool box continues
// a chain here and asks which one is being built.
#include "views/graph/CVisGraphNg.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/MouseZoomPanel.h"

bool CVisGraphNg::ContinueChainDimensioning(doc::FlagListEntry* entry) {
    if (m_context.mouseZoom)
        m_context.mouseZoom->SetActive(false);
    vis::graph::FlagPanel* flags = m_context.flagPanel.get();
    return flags != nullptr && flags->ContinueChain(entry);
}

bool CVisGraphNg::IsChainInProgress(const doc::FlagListEntry* entry) {
    vis::graph::FlagPanel* flags = m_context.flagPanel.get();
    return flags != nullptr && flags->IsChainInProgress(entry);
}

void CVisGraphNg::KeepEmptiedChain(doc::FlagGroup* group) {
    if (vis::graph::FlagPanel* flags = m_context.flagPanel.get())
        flags->KeepEmptiedChain(group);
}
