#include "spacesaver/ss_internal.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Whether the mapping holding `address` is marked for huge pages ("hg" among its flags).
bool markedForHugePages(const void *address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
            inside = wanted >= start && wanted < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.find(" hg") != std::string::npos;
    }
    return false;
}

} // namespace

// A large block is marked over its whole pages only: the pages it shares at its edges
// belong to its neighbours, which keep their own kind. A small block is left as it is.
TEST(WorkingMemory, MarksOnlyTheWholePagesOfALargeBlockForHugePages)
{
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    constexpr std::size_t mapped = std::size_t(16) << 20;
    void *mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto *base = static_cast<char *>(mapping);

    char *const block = base + 100;
    const std::size_t bytes = (std::size_t(8) << 20) + 123;
    ss_memory_in_huge_pages(block, bytes);
    EXPECT_FALSE(markedForHugePages(base));
    EXPECT_TRUE(markedForHugePages(base + 4096));
    EXPECT_TRUE(markedForHugePages(block + bytes - 4096));
    EXPECT_FALSE(markedForHugePages(block + bytes));

    char *const small = base + (std::size_t(12) << 20);
    ss_memory_in_huge_pages(small, std::size_t(1) << 20);
    EXPECT_FALSE(markedForHugePages(small + 4096));
    ::munmap(mapping, mapped);
}
