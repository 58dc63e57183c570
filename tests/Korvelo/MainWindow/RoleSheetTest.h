#pragma once

#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include <QString>

#include <algorithm>

// The tests of a role on its own over a sheet of `photoCount` RAW photos, IMG_1, IMG_2, …
// (one cell each), which `fakes` (the role's neighbours) show until a test shows another
// or none.
template <class Fakes, int photoCount = 3>
class RoleSheetTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (int number = 1; number <= photoCount; ++number)
            raw(QStringLiteral("IMG_%1").arg(number));
        sheet = open();
        ASSERT_EQ(sheet->photos().size(), photoCount);
        fakes.shown = sheet;
    }
    void TearDown() override
    {
        sheet->waitForWrites();
        LibraryTest::TearDown();
    }

    // In the sheet shown: the index of the photo with that file name.
    int photo(const QString &name) const { return indexOf(*fakes.shown, name); }
    // The grid position of the cell holding photo `index`, or -1.
    int cellOf(int index) const
    {
        const PhotoGroups &groups = fakes.shown->groups();
        for (int cell = 0; cell < groups.size(); ++cell)
            if (std::ranges::find(groups.at(cell), index) != groups.at(cell).end())
                return cell;
        return -1;
    }

    std::shared_ptr<Library> sheet;
    Fakes fakes;
};
