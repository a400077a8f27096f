// The plug-ins of the character and string data types: CHAR and WCHAR (one
// character per sample), STR8, STR16, STR32 and URL (texts of varying
// length). A text signal is drawn as a strip of boxes, one per run of equal
// texts (StringRowDrawing.h). Its "Display" group holds "Autoformat", "Fill
// Color" (the boxes' colour), "Height" and the type's one option, if any.
//
// CTextRowPlugin holds all of it; CStringPluginBase<Element, kVarying> adds
// the sample layout (one Element per sample, or samples of varying length
// whose sizes and offsets a block's decoding gives), and each type's class
// adds its text. Drawing reads a copy of the properties published on the
// user-interface thread, never the properties themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/DrawingSnapshot.h"

class CColorProperty;
class CPropertyGroup;

namespace plugins {

class CTextRowPlugin : public CSignalTypePlugin {
public:
    // The type's one boolean option and its settings element (null: not
    // saved).
    struct Option {
        UINT nameId = 0;  // 0: the type has none
        UINT descriptionId = 0;
        bool initial = false;
        const char* element = nullptr;
    };

    static constexpr int kMinHeight = 20, kMaxHeight = 50;

    CIntProperty* GetHeightProperty() override { return m_height; }
    int GetMinHeight() override { return kMinHeight; }
    int GetMaxHeight() override { return kMaxHeight; }
    CBooleanProperty* GetAutoFormatProperty() override { return m_autoFormat; }

    void* BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                       const common::renderer::RectI& area, double xOrigin, std::int64_t startTime, double scale,
                       bool compact, const wchar_t* pathText, DM::XmlString* metaData) override;
    int DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer, void* state,
                    int pass, const void* samples, const std::int64_t* times, int count) override;
    void EndDrawing(void* state) override;
    // Blocks of at least 4,096 samples: where the stored bytes change, so
    // that a pixel column of many samples finds its changes of text in a few
    // probes.
    std::shared_ptr<const plotting::SampleSummary> SummarizeSamples(const void* samples, const DM::StampArray& times,
                                                                    int count) override;
    // The stamps are read where they lie, never copied.
    int DrawSummarizedSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                              void* state, int pass, const void* samples, const DM::StampArray& times, int count,
                              const plotting::SampleSummary* summary) override;

    CString FormatValue(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                        const SampleLayout* sizes, const SampleLayout* offsets) override;
    bool IsNumeric() override { return false; }

    void UpdateProperties() override;
    void SaveSettings(DM::XmlString& writer) override;
    void LoadSettings(DM::XmlString& reader) override;
    // A sample whose display value differs from the previous one (or either
    // is NaN) is an event at its own time.
    bool GetEventTime(double previousValue, std::int64_t previousTime, double value, std::int64_t time,
                      double nextValue, std::int64_t nextTime, std::int64_t* eventTime) override;
    // The index's palette colour, halfway towards white, as "Fill Color".
    void ApplyAutoFormat(int* autoFormatIndex, IOrvalenDocument* document) override;

    CColorProperty* GetFillColorProperty() const { return m_fillColor; }
    // The type's option ("Show Characters", "UTF-8", "Show URL"); null when
    // the type has none.
    CBooleanProperty* GetOptionProperty() const { return m_option; }

protected:
    // elementSize: the bytes of one sample where all have one size; 0 for
    // samples of varying length.
    CTextRowPlugin(PluginContext* context, std::size_t elementSize, const Option& option);

    // The text of sample index with the option's value; sizes and offsets as
    // in FormatValue (never null for samples of varying length). Empty here.
    virtual CString SampleText(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                               const SampleLayout* sizes, const SampleLayout* offsets, bool option) const;

private:
    // What drawing reads of the properties.
    struct Published {
        COLORREF fill = 0;
        bool option = false;
    };
    void Publish();
    template <class Stamps>
    int Draw(common::renderer::Renderer* renderer, void* state, const void* samples, const Stamps& times, int count,
             const plotting::SampleSummary* summary);

    const std::size_t m_elementSize;
    const bool m_varying;
    const char* m_optionElement = nullptr;
    CBooleanProperty* m_autoFormat = nullptr;
    CColorProperty* m_fillColor = nullptr;
    CIntProperty* m_height = nullptr;
    CBooleanProperty* m_option = nullptr;
    CPropertyGroup* m_displayGroup = nullptr;
    DrawingSnapshot<Published> m_published;
};

template <class Element, bool kVarying>
class CStringPluginBase : public CTextRowPlugin {
public:
    // CHAR: the byte 0 to 255; WCHAR: the unit 0 to 65535; texts of varying
    // length: NaN.
    double GetDisplayValue(const void* samples, int index) override {
        if constexpr (kVarying) {
            return std::numeric_limits<double>::quiet_NaN();
        } else {
            using Unsigned = std::conditional_t<sizeof(Element) == 1, std::uint8_t, std::uint16_t>;
            static_assert(sizeof(Element) == sizeof(Unsigned));
            Unsigned value;
            std::memcpy(&value, static_cast<const Element*>(samples) + index, sizeof value);
            return static_cast<double>(value);
        }
    }

protected:
    CStringPluginBase(PluginContext* context, const Option& option)
        : CTextRowPlugin(context, kVarying ? 0 : sizeof(Element), option) {}
};

}  // namespace plugins
