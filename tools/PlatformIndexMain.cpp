// platform_index <repository> <output.md> <inventory.md>...
// Writes the index of which platform header declares each name the
// inventories list (or "missing").
#include "tools/PlatformIndex.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// The exit code is 2 for too few arguments, 1 for a file that cannot be read or written and 0 for
// success. The inventories are all read before the output is opened, so an unreadable one leaves
// an earlier index as it was.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: platform_index <repository> <output.md> <inventory.md>...\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::vector<tools::Inventory> inventories;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "platform_index: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        inventories.push_back({std::filesystem::path(argv[i]).filename().string(), tools::InventoryNames(text)});
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << tools::IndexMarkdown(inventories, tools::DeclaredNames(root));
    // Flushing brings out write errors still hidden by buffering. A failed open ends up here too,
    // since the stream then stays in its failed state.
    if (!out.flush()) {
        std::fprintf(stderr, "platform_index: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
