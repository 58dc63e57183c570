#pragma once

#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

// A role of the main window tried on its own over a real sheet of two RAW photos, which
// `Fakes` (a FakeCullSheet with the role's other neighbours) shows.
template <typename Fakes>
class RoleOnSheetTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        raw(QStringLiteral("IMG_1"));
        raw(QStringLiteral("IMG_2"));
        fakes.shown = open();
        ASSERT_EQ(fakes.shown->photos().size(), 2);
    }
    void TearDown() override
    {
        if (fakes.shown)
            fakes.shown->waitForWrites();
        LibraryTest::TearDown();
    }

    Fakes fakes;
};
