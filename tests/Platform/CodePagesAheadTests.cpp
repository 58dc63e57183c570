#include "Platform/Process/CodePagesAhead.h"

#include "tests/support/Wait.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The pages of the mappings of `file` the page cache holds that this process has not
// mapped: a page the helpers read is mapped from then on.
std::size_t cachedButUnmapped(const std::string &file)
{
    const auto pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    if (!pagemap.open(QIODevice::ReadOnly))
        return 0;
    std::ifstream maps("/proc/self/maps");
    std::size_t missing = 0;
    for (std::string line; std::getline(maps, line);) {
        unsigned long start = 0;
        unsigned long end = 0;
        char readable = 0;
        if (line.find(file) == std::string::npos
            || std::sscanf(line.c_str(), "%lx-%lx %c", &start, &end, &readable) != 3 || readable != 'r')
            continue;
        const std::size_t pages = (end - start) / pageSize;
        std::vector<unsigned char> cached(pages);
        std::vector<std::uint64_t> entries(pages);
        if (::mincore(reinterpret_cast<void *>(start), end - start, cached.data()) != 0
            || !pagemap.seek(qint64(start / pageSize * sizeof(std::uint64_t)))
            || pagemap.read(reinterpret_cast<char *>(entries.data()), qint64(pages * sizeof(std::uint64_t)))
                   != qint64(pages * sizeof(std::uint64_t)))
            return 0;
        for (std::size_t page = 0; page < pages; ++page)
            missing += (cached[page] & 1) && !(entries[page] >> 63);
    }
    return missing;
}

} // namespace

// Most pages of a program's file and of Qt Core are unmapped in a process that has not run
// through them, cached or not; the helpers map every cached one.
TEST(CodePagesAhead, MapsEveryCachedPageOfTheProgramAndOfQt)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const std::string &file : {program, std::string("/libQt6Core.so")})
        ASSERT_GT(cachedButUnmapped(file), 100U) << file << ": already mapped, nothing to show";
    CodePagesAhead::start();
    EXPECT_TRUE(Wait::until([&] { return cachedButUnmapped(program) == 0 && cachedButUnmapped("/libQt6Core.so") == 0; },
                            std::chrono::seconds(10)));
}
