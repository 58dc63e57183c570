/*
 * Turns plain numbers and result lists into the sentences and figures the window shows, keeping no
 * state between calls. The form's texts work from estimates and let the photo with most pixels
 * stand for all that are too big. After a run, Summary::of counts the results in one pass, and
 * percentage and chips read those counts, so they depend on a Summary it has filled.
 */
#include "Korvelo/SpaceSaver/SpaceSaverTexts.h"

#include "Korvelo/SpaceSaver/SpaceSaverModel.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace SpaceSaverTexts {

namespace {

QString plural(qint64 count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// The photo with most pixels; the first of equals.
const SpaceSaver::Estimate &biggestPhoto(const QList<SpaceSaver::Estimate> &photos)
{
    // Widened before multiplying: 50000 × 50000 is 2.5 billion, more than a 32-bit int holds.
    const auto pixels = [](const SpaceSaver::Estimate &e) { return qint64(e.width) * qint64(e.height); };
    // The list must not be empty, as the end iterator would be dereferenced; both callers check
    // first. The reference returned points into the caller's list.
    return *std::max_element(photos.cbegin(), photos.cend(),
                             [&](const auto &a, const auto &b) { return pixels(a) < pixels(b); });
}

} // namespace

QString countLine(qsizetype jpegs, qint64 totalBytes, int others)
{
    QString line = plural(jpegs, QStringLiteral("JPEG")) + QStringLiteral(" · ") + SpaceSaverModel::mbText(totalBytes);
    if (others >= 1)
        line += QStringLiteral(" · ") + plural(others, QStringLiteral("other file")) + QStringLiteral(" left alone");
    return line;
}

QString saveText(qint64 totalBytes, std::optional<qint64> estimatedAfter)
{
    // An estimate equal to or above the present total promises no saving, so it gets the plain
    // words too.
    if (!estimatedAfter || *estimatedAfter >= totalBytes)
        return QStringLiteral("Save Space");
    return QStringLiteral("Save ") + SpaceSaverModel::mbText(totalBytes - *estimatedAfter);
}

QString warningLine(const QList<SpaceSaver::Estimate> &tooBig, int recommendedMB, const QString &maxText)
{
    if (tooBig.isEmpty())
        return {};
    const SpaceSaver::Estimate &photo = biggestPhoto(tooBig);
    const bool one = tooBig.size() == 1;
    // Each arg() binds to its own literal before the pieces are joined, so a percent sign in the
    // typed maxText is never taken for a placeholder.
    return plural(tooBig.size(), QStringLiteral("photo")) + QStringLiteral(" (up to %1 × %2 px) need").arg(photo.width).arg(photo.height)
           + (one ? QStringLiteral("s") : QString()) + QStringLiteral(" up to %1 MB to look untouched. At ").arg(recommendedMB)
           + maxText + QStringLiteral(" MB ") + (one ? QStringLiteral("it") : QStringLiteral("they"))
           + QStringLiteral(" would lose visible quality.");
}

QString tooBigLabel(SpaceSaver::TooBig choice, const QList<SpaceSaver::Estimate> &tooBig, qint64 maxBytes, const QString &maxText)
{
    switch (choice) {
    case SpaceSaver::TooBig::shrink: {
        if (tooBig.isEmpty())
            return SpaceSaver::text(choice);
        const SpaceSaver::Estimate &photo = biggestPhoto(tooBig);
        const int longSide = std::max(photo.width, photo.height);
        // Bytes are taken to grow with the pixel count, hence with the square of the side, so the
        // side shrinks by the square root of the ratio. A limit of 15,000,000 against 19,000,000
        // bytes scales 6000 px by about 0.889 to 5331, shown as 5300 because the next line cuts
        // down to whole hundreds. The floor of 1 avoids dividing by zero.
        const double fitted = std::sqrt(double(maxBytes) / double(std::max<qint64>(photo.autoBytes, 1))) * longSide;
        return QStringLiteral("Make them smaller to fit (about %1 → %2 px)").arg(longSide).arg(qint64(fitted / 100) * 100);
    }
    case SpaceSaver::TooBig::fitAnyway:
        return QStringLiteral("Fit ") + maxText + QStringLiteral(" MB at full size (visible loss)");
    case SpaceSaver::TooBig::leave:
        return QStringLiteral("Leave them as they are");
    }
    return {};
}

QString timeLeft(double elapsedSeconds, int done, qsizetype total)
{
    const double photos = double(std::max<qsizetype>(total, 1));
    if (done < 1)
        return {};
    // The mean time per finished photo times the photos to go: 60 seconds for 4 of 10 gives 15 × 6
    // = 90 seconds, shown as 2 minutes since 1.5 rounds up.
    const double left = elapsedSeconds / done * (photos - done);
    if (!(left > 1))
        return {};
    if (left < 60)
        return QStringLiteral("About %1 seconds left").arg(std::lround(left));
    return QStringLiteral("About %1 minutes left").arg(std::lround(left / 60));
}

Summary Summary::of(const QList<SpaceSaver::Result> &results, qsizetype jpegs)
{
    Summary s;
    for (const SpaceSaver::Result &result : results) {
        // The totals take in every result, also photos that failed or were kept, so the percentage
        // is over all photos handled. One photo may count both as smaller and as shrunk in pixels.
        s.before += result.before;
        s.after += result.after;
        s.smaller += result.after < result.before ? 1 : 0;
        if (std::holds_alternative<SpaceSaver::Shrunk>(result.outcome))
            ++s.pixels;
        if (const auto *failed = std::get_if<SpaceSaver::Failed>(&result.outcome))
            s.failures.append(QFileInfo(result.source).fileName() + QStringLiteral(": ") + failed->message);
        if (const auto *kept = std::get_if<SpaceSaver::Kept>(&result.outcome)) {
            s.visibleLoss += *kept == SpaceSaver::Kept::fitAnyway ? 1 : 0;
            s.alreadySmall += *kept == SpaceSaver::Kept::alreadySmall ? 1 : 0;
            s.left += *kept == SpaceSaver::Kept::leftTooBig ? 1 : 0;
            s.signedPhotos += *kept == SpaceSaver::Kept::signedPhoto ? 1 : 0;
        }
    }
    // Failed photos have a result and so are not counted here: 10 JPEGs with 7 results leave 3,
    // whatever the outcomes. The floor keeps the count from going negative.
    s.notDone = int(std::max<qsizetype>(jpegs - results.size(), 0));
    return s;
}

int Summary::percentage() const
{
    // Nothing read means nothing to divide by, so an empty run shows 0.
    if (before < 1)
        return 0;
    return int(std::lround((1 - double(after) / double(before)) * 100));
}

QStringList Summary::chips() const
{
    QStringList chips;
    const auto add = [&](int count, const QString &words) {
        if (count >= 1)
            chips.append(QString::number(count) + words);
    };
    add(smaller, QStringLiteral(" smaller"));
    add(pixels, QStringLiteral(" made smaller in pixels"));
    add(visibleLoss, QStringLiteral(" with visible loss"));
    add(alreadySmall, QStringLiteral(" already small"));
    add(left, QStringLiteral(" left as they were"));
    add(signedPhotos, QStringLiteral(" kept as they were: Content Credentials"));
    if (notDone >= 1)
        chips.append(QStringLiteral("Stopped: %1 not done").arg(notDone));
    // There is always this last chip. It speaks of failures alone, so a stopped run without any
    // still ends in "No problems".
    chips.append(failures.isEmpty() ? QStringLiteral("No problems") : QStringLiteral("%1 not done").arg(failures.size()));
    return chips;
}

QList<SpaceSaver::Result> biggest(const QList<SpaceSaver::Result> &results)
{
    QList<SpaceSaver::Result> saved;
    for (const SpaceSaver::Result &result : results)
        if (result.after < result.before)
            saved.append(result);
    std::stable_sort(saved.begin(), saved.end(),
                     [](const auto &a, const auto &b) { return a.before - a.after > b.before - b.after; });
    // mid() stops at the end of the list, so fewer than six savings come back as they are.
    return saved.mid(0, 6);
}

} // namespace SpaceSaverTexts
