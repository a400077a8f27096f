// FlagListEntry is the common base of the entries of a document's flag list:
// single flags and the groups that join them. Colours are Windows colours
// (COLORREF, 0x00BBGGRR).
#pragma once

#include <cstdint>
#include <string>

#include "document/FlagKind.h"
#include "platform/mfc/afx.h"

namespace doc {

class Flag;
class FlagGroup;

class FlagListEntry {
public:
    // Results of GetVisibility.
    static constexpr int kVisible = 0;
    static constexpr int kMixedVisibility = 1;  // only groups of mixed kinds
    static constexpr int kHidden = 2;

    FlagListEntry() = default;
    FlagListEntry(const FlagListEntry&) = delete;
    FlagListEntry& operator=(const FlagListEntry&) = delete;
    virtual ~FlagListEntry() = default;

    virtual bool IsGroup() const = 0;
    virtual void SetName(std::wstring name) = 0;
    virtual void SetColor(COLORREF color) = 0;
    virtual void SetVisible(bool visible) = 0;
    // The name as shown: empty stored names of measurements and their groups
    // show their kind's default name.
    virtual const std::wstring& GetName() const = 0;
    virtual std::int64_t GetTime() const = 0;  // ns on the document's time axis
    // Stores the colour in color and returns it.
    virtual COLORREF GetColor(COLORREF& color) const = 0;
    virtual int GetVisibility() const = 0;
    virtual FlagKind GetKind() const = 0;
    // A flag's group (null when ungrouped); a group itself.
    virtual FlagGroup* GetGroup() const = 0;

    void SetDescription(const std::wstring& text) {
        if (&text != &m_description)
            m_description = text;
    }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }

    Flag* AsFlag();
    const Flag* AsFlag() const;
    FlagGroup* AsGroup();
    const FlagGroup* AsGroup() const;

    std::wstring m_description;

private:
    bool m_selected = false;  // mirrors the selection of the Flags tool box
};

}  // namespace doc
