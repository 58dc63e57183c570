#include "Platform/Process/CodePagesAhead.h"

#include "Platform/Process/PagesAhead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace CodePagesAhead {

namespace {

// Two helpers stay ahead of the launch; more would take cores from its own threads.
constexpr unsigned helperCount = 2;

// Pages handed to a helper at a time.
constexpr std::size_t batchPages = 64;

const char *const qtLibraries[] = {"/libQt6Core.so", "/libQt6Gui.so", "/libQt6Widgets.so"};

struct Range
{
    char *start;
    std::size_t pages;
};

bool readAhead(const std::string &file, const std::string &program)
{
    return file == program || std::any_of(std::begin(qtLibraries), std::end(qtLibraries), [&](const char *name) {
               return file.find(name) != std::string::npos;
           });
}

// The readable mappings of the program's file and of Qt's libraries, from the process's map.
std::vector<Range> mappedCode(std::size_t pageSize)
{
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<Range> ranges;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long start = 0;
        unsigned long end = 0;
        char readable = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %c", &start, &end, &readable) != 3 || readable != 'r')
            continue;
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        if (readAhead(line.substr(slash), program))
            ranges.push_back({reinterpret_cast<char *>(start), (end - start) / pageSize});
    }
    return ranges;
}

// The pages of `ranges` the page cache holds.
std::vector<char *> cachedPages(const std::vector<Range> &ranges, std::size_t pageSize)
{
    std::vector<char *> pages;
    std::vector<unsigned char> resident;
    for (const Range &range : ranges) {
        resident.assign(range.pages, 0);
        if (::mincore(range.start, range.pages * pageSize, resident.data()) != 0)
            continue;
        for (std::size_t page = 0; page < range.pages; ++page)
            if (resident[page] & 1)
                pages.push_back(range.start + page * pageSize);
    }
    return pages;
}

struct Work
{
    std::vector<char *> pages;
    std::atomic<std::size_t> next = 0;
};

void readPages(const std::shared_ptr<Work> &work)
{
    for (;;) {
        const std::size_t first = work->next.fetch_add(batchPages);
        if (first >= work->pages.size())
            return;
        const std::size_t last = std::min(first + batchPages, work->pages.size());
        for (std::size_t page = first; page < last; ++page)
            PagesAhead::readPage(work->pages[page]);
    }
}

} // namespace

void start()
{
    const auto pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
    auto work = std::make_shared<Work>();
    work->pages = cachedPages(mappedCode(pageSize), pageSize);
    const unsigned helpers = std::min(helperCount, std::max(1U, std::thread::hardware_concurrency()) - 1);
    try {
        // Each helper holds the work it shares, which outlives whatever ends first.
        for (unsigned i = 0; i < helpers; ++i)
            std::thread([work] { readPages(work); }).detach();
    } catch (const std::system_error &) {
        // A process out of threads reads its pages as it runs through them.
    }
}

} // namespace CodePagesAhead
