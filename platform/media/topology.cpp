// Topologies, their nodes, the video renderer's activation object and
// MFGetService.
#include <vector>

#include "platform/media/internal/attribute_store.h"
#include "platform/media/internal/session_objects.h"

namespace platform::media {
namespace {

// Holds a playback graph that others walk: nodes carry an object and a link to the next node, and
// a topology lists the nodes added to it. The free functions create these objects and the
// renderer's activation object, each handed out as an interface pointer the caller must release.
// Linking and listing are separate, so connecting two nodes adds neither to a topology. What the
// getters return carries a reference of its own, so it outlives a later change to the node or
// topology.
class TopologyNode final : public AttributeStore<IMFTopologyNode> {
public:
    explicit TopologyNode(MF_TOPOLOGY_TYPE type) : m_type(type) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFAttributes, IID_IMFTopologyNode);
    }
    // Null is accepted and clears the object, after which GetObject fails with E_FAIL.
    HRESULT SetObject(IUnknown* object) override {
        // The new reference is taken before the old object is let go, so setting the object
        // already held cannot free it in between.
        if (object)
            object->AddRef();
        m_object = ComPtr<IUnknown>(object);
        return S_OK;
    }
    HRESULT GetObject(IUnknown** object) override {
        if (!object)
            return E_POINTER;
        *object = m_object.Get();
        if (!*object)
            return E_FAIL;
        (*object)->AddRef();
        return S_OK;
    }
    HRESULT GetNodeType(MF_TOPOLOGY_TYPE* type) override {
        if (!type)
            return E_POINTER;
        *type = m_type;
        return S_OK;
    }
    // One output each here: output 0 to input 0.
    HRESULT ConnectOutput(DWORD output, IMFTopologyNode* downstream, DWORD input) override {
        if (!downstream)
            return E_POINTER;
        // An output node ends the chain, so it can have nothing downstream.
        if (output != 0 || input != 0 || m_type == MF_TOPOLOGY_OUTPUT_NODE)
            return E_INVALIDARG;
        downstream->AddRef();
        m_downstream = ComPtr<IMFTopologyNode>(downstream);
        return S_OK;
    }
    HRESULT GetOutput(DWORD output, IMFTopologyNode** downstream, DWORD* input) override {
        if (!downstream)
            return E_POINTER;
        *downstream = nullptr;
        // A walk along the chain ends here: a node with no link answers E_INVALIDARG with
        // *downstream null, and input is not written.
        if (output != 0 || !m_downstream)
            return E_INVALIDARG;
        *downstream = m_downstream.Get();
        (*downstream)->AddRef();
        if (input)
            *input = 0;
        return S_OK;
    }

private:
    const MF_TOPOLOGY_TYPE m_type;
    ComPtr<IUnknown> m_object;
    ComPtr<IMFTopologyNode> m_downstream;
};

// Nodes keep the order they were added in, and that position is their index in GetNode.
class Topology final : public AttributeStore<IMFTopology> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFAttributes, IID_IMFTopology); }
    HRESULT AddNode(IMFTopologyNode* node) override {
        if (!node)
            return E_POINTER;
        // The same node is recognised by its pointer, so a second AddNode of it fails and the
        // count stays as it was.
        for (const auto& known : m_nodes)
            if (known.Get() == node)
                return E_INVALIDARG;
        node->AddRef();
        m_nodes.emplace_back(node);
        return S_OK;
    }
    HRESULT GetNodeCount(WORD* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<WORD>(m_nodes.size());
        return S_OK;
    }
    HRESULT GetNode(WORD index, IMFTopologyNode** node) override {
        if (!node)
            return E_POINTER;
        // With two nodes, indexes 0 and 1 are valid and 2 is refused.
        if (index >= m_nodes.size())
            return E_INVALIDARG;
        *node = m_nodes[index].Get();
        (*node)->AddRef();
        return S_OK;
    }

private:
    std::vector<ComPtr<IMFTopologyNode>> m_nodes;
};

// Carries the window handle to whoever asks for VideoRendererActivate and calls Window.
class RendererActivate final : public AttributeStore<VideoRendererActivate> {
public:
    explicit RendererActivate(HWND window) : m_window(window) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFAttributes, IID_IMFActivate, IID_VideoRendererActivate);
    }
    // The session renders itself into the window; there is no sink object.
    HRESULT ActivateObject(REFIID, void** ppv) override {
        if (ppv)
            *ppv = nullptr;
        return E_NOTIMPL;
    }
    // ActivateObject makes nothing, so there is nothing to shut down or detach.
    HRESULT ShutdownObject() override { return S_OK; }
    HRESULT DetachObject() override { return S_OK; }
    HWND Window() override { return m_window; }

private:
    const HWND m_window;
};

}  // namespace
}  // namespace platform::media

HRESULT MFCreateTopology(IMFTopology** ppTopo) {
    if (!ppTopo)
        return E_POINTER;
    *ppTopo = new platform::media::Topology;
    return S_OK;
}

HRESULT MFCreateTopologyNode(MF_TOPOLOGY_TYPE NodeType, IMFTopologyNode** ppNode) {
    if (!ppNode)
        return E_POINTER;
    *ppNode = nullptr;
    // The type is checked before anything is allocated, and a refused call leaves *ppNode null.
    if (NodeType != MF_TOPOLOGY_OUTPUT_NODE && NodeType != MF_TOPOLOGY_SOURCESTREAM_NODE)
        return E_INVALIDARG;  // no transforms or tees here
    *ppNode = new platform::media::TopologyNode(NodeType);
    return S_OK;
}

HRESULT MFCreateVideoRendererActivate(HWND hwndVideo, IMFActivate** ppActivate) {
    if (!ppActivate)
        return E_POINTER;
    *ppActivate = new platform::media::RendererActivate(hwndVideo);
    return S_OK;
}

HRESULT MFGetService(IUnknown* punkObject, REFGUID guidService, REFIID riid, LPVOID* ppvObject) {
    if (!punkObject || !ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    IMFGetService* services = nullptr;
    // Any failure to get IMFGetService is reported as an unsupported service, whatever code
    // QueryInterface gave.
    if (FAILED(punkObject->QueryInterface(IID_IMFGetService, reinterpret_cast<void**>(&services))))
        return MF_E_UNSUPPORTED_SERVICE;
    const HRESULT hr = services->GetService(guidService, riid, ppvObject);
    // Drops only the reference QueryInterface added; the result of GetService is passed on
    // unchanged.
    services->Release();
    return hr;
}
