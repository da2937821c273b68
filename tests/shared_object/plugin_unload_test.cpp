// SPDX-License-Identifier: MIT
// A plug-in that links the conversion library is gone from the address space once dlclose has
// closed it. One GNU-unique object in it, such as a static of a standard-library template that
// the library instantiates, would have the C library keep it mapped until the program ends.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Whether the process maps the file, as /proc/self/maps lists it; none where there is no such
// list to read.
std::optional<bool> is_mapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    if (!maps) {
        return std::nullopt;
    }
    for (std::string line; std::getline(maps, line);) {
        if (line.size() >= path.size() &&
            std::string_view(line).substr(line.size() - path.size()) == path) {
            return true;
        }
    }
    return false;
}

// Has the open plug-in give the messages of a malformed and of a well-formed expression.
void call_plugin(void* plugin) {
    using entry_point = std::size_t (*)(const char*);
    // NOLINTNEXTLINE(*-reinterpret-cast): dlsym's result is the function's address
    const auto message_length =
        reinterpret_cast<entry_point>(dlsym(plugin, "plugin_message_length"));
    ASSERT_NE(message_length, nullptr) << dlerror();
    const std::string_view message =
        "malformed expression: operator '-' at position 14 has fewer than two operands";
    EXPECT_EQ(message_length("abcdefg++++++-"), message.size());
    EXPECT_EQ(message_length("ab+c*"), 0U);
}

void expect_unmapped(const std::string& path) {
#if defined(__GLIBC__)
    EXPECT_EQ(is_mapped(path), false)
        << "still mapped after dlclose: a GNU-unique object keeps it (nm -D lists it as 'u')";
#else
    if (is_mapped(path) == true) {
        GTEST_SKIP() << "still mapped after dlclose, which this C library need not undo";
    }
#endif
}

TEST(Plugin, IsUnmappedOnceClosed) {
    const std::string path = std::filesystem::canonical(PLUGIN_PATH).string();
    if (!is_mapped(path).has_value()) {
        GTEST_SKIP() << "no /proc/self/maps here: what the process maps cannot be read";
    }
    void* const plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    EXPECT_EQ(is_mapped(path), true) << "the list of mappings does not show the plug-in loaded";
    call_plugin(plugin);
    ASSERT_EQ(dlclose(plugin), 0) << dlerror();
    expect_unmapped(path);
}

}  // namespace
