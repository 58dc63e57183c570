// The operations that turn a folder plan and a photo into folder names and paths.
#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Support/UnicodeText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using Kind = FolderPlan::Step::Kind;
using Step = FolderPlan::Step;

// Stands in for every batch name when a path above a step is worked out, so that the
// path is the same for all batches. A control character: the cleaning removes those from
// real names, so no folder name can equal it.
const QString batchMarker = QStringLiteral("\u0001");

bool nameIsSet(const Step &step)
{
    // word() can't answer this, as it falls back to the default name. Day and camera steps need to
    // know, because without a name of their own they leave the photo's folder text as it is.
    return !UnicodeText::trimSpaces(step.name).isEmpty();
}

QString starFolder(int stars)
{
    return QString::number(stars) + (stars == 1 ? QStringLiteral(" star") : QStringLiteral(" stars"));
}

// The photo's path; `markBatch` keeps the batch marker as it is instead of cleaning it.
QStringList pathOf(const FolderPlan &plan, const FolderPlan::Photo &photo, bool markBatch)
{
    // Steps apply in order and a matching split step returns at once, so its position decides
    // which levels stand above it. With the steps person, jpeg and card, a JPEG of the owner
    // "Team" goes to "Team/JPEGs", while a raw file from card 2 goes to "Team/Card 2 - Team".
    QStringList path;
    if (plan.parent)
        path.append(FolderPlan::safe(*plan.parent));
    for (const Step &step : plan.steps) {
        switch (step.kind) {
        case Kind::jpeg:
            if (photo.isJPEG)
                return path << step.word();
            break;
        case Kind::rated:
            // A photo without stars goes on to the next step. With perStar, three stars give
            // "Rated in camera/3 stars"; without it the path ends one level earlier.
            if (photo.stars >= 1) {
                path.append(step.word());
                if (step.perStar)
                    path.append(starFolder(photo.stars));
                return path;
            }
            break;
        case Kind::locked:
            if (photo.locked)
                return path << step.word();
            break;
        case Kind::batch:
            // Cleaning would remove the control character and leave the step's own word, which a
            // real batch could also be called.
            if (markBatch && photo.batch == batchMarker) {
                path.append(batchMarker);
                break;
            }
            [[fallthrough]];
        default:
            // A photo without an owner, day or batch text still gets its folder level.
            path.append(FolderPlan::safe(plan.name(step, photo), step.word()));
            break;
        }
    }
    return path;
}

bool startsWith(const QStringList &path, const QStringList &start)
{
    // The size test comes first because std::equal reads as many names from path as start has.
    return start.size() <= path.size()
        && std::equal(start.cbegin(), start.cend(), path.cbegin(),
                      [](const QString &a, const QString &b) { return UnicodeText::same(a, b); });
}

QString datePattern(int style)
{
    static const char *const patterns[] = {"yyyy-MM-dd", "dd-MM-yyyy", "d MMMM yyyy", "yyyy-MM", "yyyy"};
    // A style out of range takes the nearest pattern: 7 reads as 4 and gives the year alone, -1
    // gives the first pattern.
    return QLatin1String(patterns[std::clamp(style, 0, 4)]);
}

// One path for each of `names`: `base` and the name, cleaned.
void addInside(QList<QStringList> &paths, const QStringList &base, const QStringList &names)
{
    for (const QString &name : names)
        paths.append(base + QStringList{FolderPlan::safe(name)});
}

} // namespace

QString FolderPlan::name(const Step &step, const Photo &photo) const
{
    switch (step.kind) {
    case Kind::date:
        return date(photo.captureDate, step.dateStyle);
    case Kind::day:
        // With the step named "Shoot", "Day 2" becomes "Shoot 2": cutting three characters keeps
        // the space before the number. A day text that doesn't begin with "Day " is used
        // unchanged.
        if (nameIsSet(step) && UnicodeText::prefixEnd(photo.day, QStringLiteral("Day ")))
            return step.word() + photo.day.mid(3); // "Day" is three characters
        return photo.day;
    case Kind::batch:
        return photo.batch;
    case Kind::person:
        return photo.owner;
    case Kind::camera: {
        QString camera = photo.camera;
        // With names off, the owner "Team" and the camera "Team Camera A" give "Camera A". This
        // comes before the step's word goes in, since that replacement could alter an owner whose
        // name contains "Camera " and the prefix would no longer match.
        if (!names) {
            if (const auto end = UnicodeText::prefixEnd(camera, photo.owner + QLatin1Char(' ')))
                camera.remove(0, *end);
        }
        if (nameIsSet(step))
            camera.replace(QStringLiteral("Camera "), step.word() + QLatin1Char(' '));
        return camera;
    }
    case Kind::card: {
        // Card 3 of the owner "Team" on its second visit gives "Card 3 - Team - Ingest 2".
        // cardVisit reads this form back, so the order and the separators must change in both
        // places. A first visit gets no suffix, and cardVisit takes a missing one as 1.
        QString card = step.word() + QLatin1Char(' ') + QString::number(photo.card);
        if (names && !photo.owner.isEmpty())
            card += QStringLiteral(" - ") + photo.owner;
        if (photo.cardIngest >= 2)
            card += QStringLiteral(" - Ingest ") + QString::number(photo.cardIngest);
        return card;
    }
    // pathOf handles the split kinds before it would ask for a name, so these cases serve direct
    // callers.
    case Kind::locked:
    case Kind::rated:
    case Kind::jpeg:
        return step.word();
    }
    Q_UNREACHABLE();
    return {};
}

QString FolderPlan::date(const QDateTime &moment, int style)
{
    // The locale is fixed so that the month in "d MMMM yyyy" doesn't follow the user's language
    // and split one project over two spellings.
    return DateText::format(moment, datePattern(style), "en_GB");
}

QStringList FolderPlan::folders(const Photo &photo) const
{
    return pathOf(*this, photo, false);
}

std::optional<QStringList> FolderPlan::folders(const Photo &photo, Step::Kind above) const
{
    // Works out the path twice, once with the plan cut off before the step and once whole, and
    // compares the two. For a JPEG under the steps jpeg and card, asked for card, both are
    // "JPEGs", so there is no answer. For a raw file the first is empty and the second has a card
    // folder, so the answer is the empty path.
    const auto found = std::find_if(steps.cbegin(), steps.cend(), [above](const Step &step) { return step.kind == above; });
    if (found == steps.cend())
        return std::nullopt;
    Photo anyBatch = photo;
    anyBatch.batch = batchMarker;
    anyBatch.card = 0;
    // pathOf reads the steps, the parent and, through name(), names. A further field it came to
    // read must be copied here too, or the two paths could differ above the step.
    FolderPlan before;
    before.steps = QList<Step>(steps.cbegin(), found);
    before.parent = parent;
    before.names = names;
    before.selectsName = QStringLiteral("Selects");
    before.selectsAt = QStringLiteral("top");

    const QStringList head = pathOf(before, anyBatch, true);
    const QStringList whole = pathOf(*this, anyBatch, true);
    // Equal lengths mean that the step added no level, either because an earlier split ended the
    // path or because the step is itself a split that the photo doesn't match.
    if (head.size() < whole.size() && startsWith(whole, head))
        return head;
    return std::nullopt;
}

std::optional<FolderPlan::CardVisit> FolderPlan::cardVisit(const QString &name, const QString &word)
{
    // For "Card 12 - Team - Ingest 2" and the word "Card" the prefix ends at 5, the digits are
    // "12" and the rest is " - Team - Ingest 2", which gives card 12, visit 2. "Card 12b" gives
    // none, as its rest doesn't begin with " - ".
    const auto prefix = UnicodeText::prefixEnd(name, word + QLatin1Char(' '));
    if (!prefix)
        return std::nullopt;
    // Only plain digits can make the number: any other numeral, inside the run of digits
    // or right after it, leaves the name unreadable either way.
    qsizetype digitsEnd = *prefix;
    while (digitsEnd < name.size() && name.at(digitsEnd) >= QLatin1Char('0') && name.at(digitsEnd) <= QLatin1Char('9'))
        ++digitsEnd;
    bool ok = false;
    const int card = name.mid(*prefix, digitsEnd - *prefix).toInt(&ok);
    // Fails when no digit follows the word and when the number doesn't fit an int.
    if (!ok)
        return std::nullopt;
    const QString rest = name.mid(digitsEnd);
    if (!rest.isEmpty() && !UnicodeText::prefixEnd(rest, QStringLiteral(" - ")))
        return std::nullopt;

    // Tied to the end of the name, where the card step writes the visit, so the same words inside
    // an owner's name aren't taken for it.
    static const QRegularExpression ingest(QStringLiteral(" - Ingest (\\d+)$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    int visit = 1;
    if (const QRegularExpressionMatch match = ingest.match(rest); match.hasMatch()) {
        const int number = match.captured(1).toInt(&ok);
        // A number that toInt refuses, such as one too large, leaves the visit at 1; the card
        // number is still good.
        if (ok)
            visit = number;
    }
    return CardVisit{card, visit};
}

QStringList FolderPlan::selectsFolders(const QStringList &photoIn) const
{
    // Matches the names of the path to the steps one by one. Take the parent "Photos" and the
    // steps day, person and card, with selectsAt the day step and selectsBy the person step. A
    // photo in "Photos/Day 2/Team/Card 1" then gives "Photos/Day 2/Selects/Team".
    const QString selects = selectsFolderName();
    const bool atTop = selectsAt == QLatin1String("top");

    QStringList kept;
    qsizetype position = 0;
    if (parent) {
        // A path that doesn't start at the parent can't be matched to the steps, so Selects goes
        // straight into the photo's own folder.
        if (photoIn.isEmpty() || !UnicodeText::same(photoIn.first(), safe(*parent)))
            return photoIn + QStringList{selects};
        kept.append(photoIn.first());
        position = 1;
    }
    const QStringList top = kept;
    bool passed = atTop;
    QStringList extras;
    for (const Step &step : steps) {
        if (position >= photoIn.size())
            break;
        if (step.isSplit()) {
            // A split folder ends the photo's path, so Selects goes beside it and not inside,
            // without the extra levels. If the name differs, the photo wasn't set aside here, and
            // the same name is tried against the next step.
            if (UnicodeText::same(photoIn.at(position), step.word()))
                return (atTop ? top : kept) + QStringList{selects};
            continue;
        }
        const QString &name = photoIn.at(position++);
        if (!passed) {
            kept.append(name);
            // Tested after the name is kept, so the chosen step's own folder still stands above
            // Selects.
            passed = step.key() == selectsAt;
        } else if (selectsBy.contains(step.key())) {
            extras.append(name);
        }
    }
    return (atTop ? top : kept) + QStringList{selects} + extras;
}

QString FolderPlan::selectsFolderName() const
{
    // A name that cleans to nothing would put the Selects copies among the originals.
    return safe(selectsName, QStringLiteral("Selects"));
}

QList<QStringList> FolderPlan::projectFolders() const
{
    QList<QStringList> paths;
    // The folder is cleaned but its insides are looked up under the key as written: the top folder
    // "Edits/Web" becomes "Edits-Web", while its entry in inside stays "Edits/Web". The folder is
    // listed before those within it.
    const auto addFolder = [&](const QString &folder, const QString &insideKey) {
        const QStringList base{safe(folder)};
        paths.append(base);
        addInside(paths, base, inside.value(insideKey));
    };
    if (parent)
        addFolder(*parent, QStringLiteral("parent"));
    if (finals)
        addFolder(*finals, QStringLiteral("finals"));
    for (const QString &folder : topFolders)
        addFolder(folder, folder);
    return paths;
}

QList<QStringList> FolderPlan::ownFolders(const QStringList &alongside) const
{
    QList<QStringList> paths;
    // Counts the levels of the path passed so far. With a parent and the steps day and card,
    // "Photos/Day 2" yields the folders inside "Day 2" and stops before card, whose folder the
    // path doesn't reach.
    qsizetype depth = parent ? 1 : 0;
    for (const Step &step : steps) {
        if (step.isSplit())
            continue;
        if (depth >= alongside.size())
            break;
        ++depth;
        addInside(paths, alongside.mid(0, depth), inside.value(step.key()));
    }
    return paths;
}
