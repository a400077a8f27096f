// The one main of every test program. Each test runs in its own process
// (CTest starts one per test), so each gets a registry and a home of its own.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A fresh folder for the registry hives and the user's configuration,
// removed again when the test ends.
class FreshUserFolders : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-test-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) {
            m_root = made;
            ::setenv("ORVALEN_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::filesystem::path m_root;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C.UTF-8", 0);
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new FreshUserFolders);
    return RUN_ALL_TESTS();
}
