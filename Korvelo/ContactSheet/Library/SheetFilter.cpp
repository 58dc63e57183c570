/*
 * Decides photo by photo whether a sheet shows it, and turns views into the texts the user sees
 * and back. A photo passes shows() when no test that is switched on turns it away, while narrows()
 * tells without a photo whether any test could. One table serves both text directions, so they
 * can't disagree.
 */
#include "Korvelo/ContactSheet/Library/SheetFilter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

const std::array<std::pair<SheetFilter::View, const char16_t *>, 4> viewNames{{
    {SheetFilter::View::all, u"All"},
    {SheetFilter::View::selected, u"Selected"},
    {SheetFilter::View::tagged, u"Tagged"},
    {SheetFilter::View::untagged, u"Untagged"},
}};

} // namespace

const QSet<int> &SheetFilter::everyStar()
{
    static const QSet<int> stars{0, 1, 2, 3, 4, 5};
    return stars;
}

const QSet<int> &SheetFilter::everyClass()
{
    static const QSet<int> classes{0, 1, 2, 3, 4, 5, 6, 7, 8};
    return classes;
}

bool SheetFilter::narrows() const
{
    // A star or class set counts only while it is switched on and differs from the full set: stars
    // {1, 2, 3, 4, 5} narrow, since unrated photos go, but {0, 1, 2, 3, 4, 5} don't.
    return view != View::all || (starsOn && stars != everyStar()) || (classesOn && classes != everyClass())
        || time.has_value() || locked.has_value();
}

bool SheetFilter::shows(int index, const Photo &photo, const std::optional<PhotoInfo> &info) const
{
    switch (view) {
    case View::all:
        break;
    case View::selected:
        if (!selected.contains(index))
            return false;
        break;
    case View::tagged:
        if (!photo.isTagged())
            return false;
        break;
    case View::untagged:
        if (photo.isTagged())
            return false;
        break;
    }
    // A rejected photo (below 0) counts as unrated, anything above five as five.
    if (starsOn && !stars.contains(int(std::clamp<qint64>(photo.rating(), 0, 5))))
        return false;
    if (classesOn && !classes.contains(int(photo.colorClass())))
        return false;
    // Unset skips the test; set to false, it lets only unlocked photos through.
    if (locked && photo.isLocked() != *locked)
        return false;
    if (time) {
        if (!info || !info->captureDate)
            return false;
        const QDateTime &captured = *info->captureDate;
        if (captured < time->from || captured > time->to)
            return false;
    }
    return true;
}

QString SheetFilter::toString(View view)
{
    for (const auto &[candidate, name] : viewNames) {
        if (candidate == view)
            return QString::fromUtf16(name);
    }
    return {};
}

std::optional<SheetFilter::View> SheetFilter::viewFromString(const QString &text)
{
    for (const auto &[view, name] : viewNames) {
        // Exact and case-sensitive: "Tagged" is found, "tagged" gives none.
        if (text == QStringView(name))
            return view;
    }
    return std::nullopt;
}
