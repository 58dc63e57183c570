#pragma once

#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Metadata/PhotoInfo.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

// Which photos a contact sheet shows: by selection or tag, stars, colour class, lock and
// capture time. A plain value; the sheet re-applies it whenever it is set.
struct SheetFilter
{
    enum class View { all, selected, tagged, untagged };

    // Both ends included.
    struct TimeRange
    {
        QDateTime from;
        QDateTime to;
        friend bool operator==(const TimeRange &, const TimeRange &) = default;
    };

    View view = View::all;
    QSet<int> selected; // photo indices shown while `view` is selected
    bool starsOn = true;
    QSet<int> stars = everyStar();
    bool classesOn = true;
    QSet<int> classes = everyClass();
    std::optional<bool> locked; // none shows locked and unlocked photos
    std::optional<TimeRange> time;

    // Whether the filter can hide a photo at all.
    bool narrows() const;

    // Whether the photo at `index` passes every test. A time range hides photos whose
    // facts (or capture date) have not arrived.
    bool shows(int index, const Photo &photo, const std::optional<PhotoInfo> &info) const;

    // 0 to 5, and 0 (no class) to 8.
    static const QSet<int> &everyStar();
    static const QSet<int> &everyClass();

    // The view's raw texts, as shown to the user: "All", "Selected", "Tagged", "Untagged".
    static QString toString(View view);
    static std::optional<View> viewFromString(const QString &text);

    friend bool operator==(const SheetFilter &, const SheetFilter &) = default;
};
