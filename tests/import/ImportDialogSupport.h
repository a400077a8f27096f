// Helpers of the import dialogs' tests: a filter that follows a script (its
// filter string, steps, messages, refusals, a trace file it writes itself),
// and test import libraries copied into a private folder and loaded into the
// program's import manager.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <stdexcept>
#include <string>
#include <vector>

#include "datatypes/IOrvalenDocument.h"
#include "platform/win32/module.h"
#include "platform/win32/utf8.h"
#include "services/import/ImportManager.h"
#include "tools/TraceGenerator.h"

namespace import_dialog_test {

// What the filter of one file does, when the script names the file.
struct FileScript {
    bool begins = true;
    bool writesFile = false;  // ImportToFile writes a trace file of the generator
    int steps = 4;            // percent per step: 100 / steps
    int stallAt = 0;          // before this step, stallSteps steps make no progress; 0: none
    int stallSteps = 0;
    // Added when the import ends: (error, key, text).
    std::vector<std::tuple<bool, std::int32_t, std::wstring>> messages;
};

// What the scripted filters do; one script for the whole process, reset by
// ImportModules.
struct FilterScript {
    std::wstring filterString = L"Older Orvalen Trace (*.trc)|*.trc";
    bool canImport = true;
    bool hasSettings = true;
    int editSettings = 0;  // what EditSettings answers (2: cancelled)
    bool writesFile = false;  // ImportToFile writes a trace file of the generator
    bool begins = true;
    int steps = 4;            // of 25 percent each
    int stallAt = 0;
    int throwAtStep = 0;      // this step throws instead; 0: none          // from this step on, steps report work left but make no progress; 0: never
    // Added when the import ends: (error, key, text).
    struct Message {
        bool error;
        std::int32_t key;
        std::wstring text;
    };
    std::vector<Message> messages;
    std::function<void(int step)> onStep;  // after each step, counted from 1
    // Files with a script of their own, by file name (without the folder);
    // their steps call onFileStep with the name and the step (from 1).
    std::map<std::wstring, FileScript> files;
    std::function<void(const std::wstring& file, int step)> onFileStep;
    // The calls, in order: "create", "begin", "step", "end", "end aborted", "to file", "settings".
    std::vector<std::string> calls;
};

inline FilterScript& Script() {
    static FilterScript script;
    return script;
}

class ScriptedFilter : public CImportFilter {
public:
    explicit ScriptedFilter(const wchar_t* path) : CImportFilter(path ? path : L"") {
        const std::wstring full = GetPath().GetString();
        m_name = full.substr(full.find_last_of(L"/\\") == std::wstring::npos ? 0 : full.find_last_of(L"/\\") + 1);
    }

    CString& GetFilterString(CString& filter) override {
        filter = Script().filterString.c_str();
        return filter;
    }
    bool CanImport() override { return Script().canImport; }
    bool HasSettings() override { return Script().hasSettings; }
    int EditSettings() override {
        Script().calls.push_back("settings");
        return Script().editSettings;
    }
    bool ImportToFile(const wchar_t* target, bool) override {
        Script().calls.push_back("to file");
        if (!(Own() ? Own()->writesFile : Script().writesFile))
            return false;
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 1;
        options.samplesPerSignal = 50;
        return tools::GenerateTrace(target, options) == DM::StorageResult::Ok;
    }
    bool BeginImport() override {
        Script().calls.push_back("begin");
        // A file imported again (after a failed run) starts over.
        m_step = m_done = m_stalled = 0;
        return Own() ? Own()->begins : Script().begins;
    }
    bool ImportStep(int& percent) override {
        Script().calls.push_back("step");
        if (const FileScript* own = Own())
            return OwnStep(*own, percent);
        ++m_step;
        if (m_step == Script().throwAtStep)
            throw std::runtime_error("the older file ends early");
        const bool stalled = Script().stallAt > 0 && m_step >= Script().stallAt;
        if (!stalled) {
            percent += 100 / Script().steps;
            // What the filter imports: one flag per step in the target document.
            if (m_document)
                m_document->AddFlag(L"step " + std::to_wstring(m_step), m_step * 1'000'000LL, 0, 255, true, L"", 0, 0,
                                    L"", L"", false, false);
        }
        if (Script().onStep)
            Script().onStep(m_step);
        return stalled || m_step < Script().steps;
    }
    void EndImport(bool aborted) override {
        Script().calls.push_back(aborted ? "end aborted" : "end");
        if (const FileScript* own = Own()) {
            for (const auto& [error, key, text] : own->messages)
                AddMessageText(error, key, false, text.c_str());
            return;
        }
        for (const FilterScript::Message& message : Script().messages)
            AddMessageText(message.error, message.key, false, message.text.c_str());
    }
    // The dialog's target mode as the filter sees it; -1 without a dialog.
    int TargetMode() const { return m_dialogSettings ? m_dialogSettings->GetTargetMode() : -1; }

private:
    const FileScript* Own() const {
        const auto found = Script().files.find(m_name);
        return found == Script().files.end() ? nullptr : &found->second;
    }
    bool OwnStep(const FileScript& own, int& percent) {
        ++m_step;
        if (own.stallAt > 0 && m_done + 1 == own.stallAt && m_stalled < own.stallSteps) {
            ++m_stalled;
        } else {
            ++m_done;
            percent += 100 / own.steps;
            if (m_document)
                m_document->AddFlag(m_name + L" " + std::to_wstring(m_done), m_done * 1'000'000LL, 0, 255, true, L"",
                                    0, 0, L"", L"", false, false);
        }
        if (Script().onFileStep)
            Script().onFileStep(m_name, m_step);
        return m_done < own.steps;
    }

    std::wstring m_name;
    int m_done = 0;
    int m_stalled = 0;
    int m_step = 0;
};

inline CImportFilter* MakeScriptedFilter(const wchar_t* path) {
    if (path != nullptr)
        Script().calls.push_back("create");
    return new ScriptedFilter(path);
}

// Test import libraries in a private folder, loaded into the program's
// import manager; unloaded and removed again with the object.
class ImportModules {
public:
    struct Module {
        std::string library;               // the built library's name
        std::string name;                  // its copy's file name
        std::vector<std::wstring> filters;  // filter strings of import_single and import_multi
    };

    ImportModules() {
        Script() = FilterScript();
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-import-dialogs-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
    }
    ~ImportModules() {
        GetImportManager().UnloadDlls();
        for (HMODULE held : m_held)
            FreeLibrary(held);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        Script() = FilterScript();
    }
    ImportModules(const ImportModules&) = delete;
    ImportModules& operator=(const ImportModules&) = delete;

    // Copies the libraries and loads them all; the scripted library's filters
    // are ScriptedFilter.
    void Load(const std::vector<Module>& modules) {
        for (const Module& module : modules) {
            const std::filesystem::path target = m_folder / module.name;
            std::filesystem::copy_file(std::filesystem::path(ORV_TEST_DLL_MODULE_DIR) / (module.library + ".orvx"),
                                       target);
            std::filesystem::permissions(target, std::filesystem::perms::owner_all);
            HMODULE held = LoadLibraryW(platform::Utf8ToWide(target.string()).c_str());
            ASSERT_NE(held, nullptr) << module.name;
            m_held.push_back(held);
            if (auto setFactory = reinterpret_cast<void (*)(CImportDllInfo::FilterFactory)>(
                    GetProcAddress(held, "OrvTestSetFactory")))
                setFactory(MakeScriptedFilter);
            if (auto setFilter = reinterpret_cast<void (*)(int, const wchar_t*)>(
                    GetProcAddress(held, "OrvTestSetFilterString")))
                for (std::size_t i = 0; i < module.filters.size(); ++i)
                    setFilter(static_cast<int>(i), module.filters[i].c_str());
        }
        GetImportManager().Load(platform::Utf8ToWide(m_folder.string()).c_str(), L"*.orvx");
    }

private:
    std::filesystem::path m_folder;
    std::vector<HMODULE> m_held;
};

}  // namespace import_dialog_test
