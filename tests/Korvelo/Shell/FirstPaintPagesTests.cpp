#include "Korvelo/Shell/Launch/FirstPaintPages.h"

#include "tests/support/Wait.h"

#include <QBackingStore>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

const QImage &storeImage(QWidget &window)
{
    return *static_cast<const QImage *>(window.backingStore()->paintDevice());
}

// Whether every whole page of the image's memory is in, without touching it. The pages at
// its edges, shared with other memory, are the paint's to fault.
bool mappedIn(const QImage &image)
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto bits = reinterpret_cast<std::uintptr_t>(image.constBits());
    const auto start = (bits + page - 1) / page * page;
    const auto end = (bits + std::uintptr_t(image.sizeInBytes())) / page * page;
    std::vector<unsigned char> pages((end - start) / page);
    if (::mincore(reinterpret_cast<void *>(start), end - start, pages.data()) != 0)
        return false;
    for (const unsigned char state : pages)
        if (!(state & 1))
            return false;
    return true;
}

} // namespace

// Before anything paints, the store exists at the window's size with its memory mapped in;
// the first paint draws into that same memory.
TEST(FirstPaintPages, MapsTheStoreTheFirstPaintDrawsInto)
{
    QWidget window;
    window.resize(900, 700);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(200, 30, 30));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    FirstPaintPages::prepare(window);
    ASSERT_NE(window.backingStore(), nullptr);
    const QImage &image = storeImage(window);
    EXPECT_EQ(image.size(), window.size() * window.devicePixelRatio());
    const uchar *const bits = image.constBits();
    EXPECT_TRUE(Wait::until([&] { return mappedIn(image); }));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(Wait::until([&] { return storeImage(window).pixelColor(450, 350) == QColor(200, 30, 30); }));
    EXPECT_EQ(storeImage(window).constBits(), bits);
}
