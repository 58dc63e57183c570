/*
 * Works out where an ingest's copies go and which card files it takes. A folder path starts in
 * jobFolderName, which builds the part below a destination from the imported options or from the
 * layout and the project's days; folderIn then puts it under a root, and the primary and backup
 * folders are both made that way. File selection is separate and combines the lock and type
 * filters. The text tables at the top serve the conversions between enum values and texts at the
 * end.
 */
#include "KorveloCore/Ingest/Settings/IngestSettings.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/RawValues.h"

#include <QSet>

#include <limits>

namespace {

using Layout = IngestSettings::Layout;
using Filter = IngestSettings::Filter;
using LockFilter = IngestSettings::LockFilter;

constexpr RawValues<Layout, 4> layoutTexts({{
    {Layout::job, u"A folder named after the job"},
    {Layout::datedJob, u"A dated folder with the job name (2026-08-29 Gala)"},
    {Layout::dated, u"A dated folder (2026-08-29)"},
    {Layout::direct, u"Straight into the destination"},
}});

constexpr RawValues<Filter, 3> filterTexts({{
    {Filter::all, u"RAW and JPEG"},
    {Filter::raw, u"RAW only"},
    {Filter::jpeg, u"JPEG only"},
}});

// Here only title() reads this table and nothing parses it back, unlike filterTexts, whose texts
// must keep matching what settings have stored.
constexpr RawValues<Filter, 3> filterTitles({{
    {Filter::all, u"Copy RAW and non-RAW Photos"},
    {Filter::raw, u"Copy RAW Photos Only"},
    {Filter::jpeg, u"Copy non-RAW Photos Only"},
}});

constexpr RawValues<LockFilter, 3> lockFilterTexts({{
    {LockFilter::both, u"Copy Locked and Unlocked Photos"},
    {LockFilter::locked, u"Copy Locked Photos Only"},
    {LockFilter::unlocked, u"Copy Unlocked Photos Only"},
}});

// An empty relative path leaves the root as it is, with no slash added, and a root that ends in a
// slash gets no second one: "/" and "Gala" give "/Gala".
QString joined(const QString &root, const QString &relative)
{
    if (relative.isEmpty())
        return root;
    return root.endsWith(QLatin1Char('/')) ? root + relative : root + QLatin1Char('/') + relative;
}

bool passesLock(LockFilter filter, const SourceFile &file)
{
    switch (filter) {
    case LockFilter::both:
        return true;
    case LockFilter::locked:
        return file.locked;
    case LockFilter::unlocked:
        return !file.locked;
    }
    return true;
}

// The raw and jpeg filters are not opposites: each only rejects the extensions known to be of the
// other kind, so an extension in neither set passes both.
bool passesType(Filter filter, const SourceFile &file)
{
    static const QSet<QString> nonRaw = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("hif"),
                                         QStringLiteral("heic"), QStringLiteral("tif"), QStringLiteral("tiff")};
    const QString ext = file.ext().toLower();
    switch (filter) {
    case Filter::all:
        return true;
    case Filter::raw:
        return !nonRaw.contains(ext);
    case Filter::jpeg:
        return !FileKinds::rawExtensions().contains(ext);
    }
    return true;
}

} // namespace

// Members not passed here keep their header defaults: no imported options, no project days and the
// job layout, until the caller assigns them.
IngestSettings::IngestSettings(QString primary, std::optional<QString> backup, QString folder,
                               RenameTemplate renameTemplate, QString job)
    : primary(std::move(primary))
    , backup(std::move(backup))
    , folder(std::move(folder))
    , renameTemplate(std::move(renameTemplate))
    , job(std::move(job))
{
}

QString IngestSettings::jobFolderName(const std::optional<QDateTime> &date, int source) const
{
    if (pm)
        return pm->top(job, date, source, nameIPTC);

    const QString dayText = day(date.value_or(QDateTime::currentDateTimeUtc()));
    const QString cleaned = RenameTemplate::clean(folder, false);
    QString name;
    switch (layout) {
    case Layout::job:
        name = cleaned;
        break;
    case Layout::datedJob:
        // Without a job name the day stands alone, so the folder name gets no trailing space.
        name = cleaned.isEmpty() ? dayText : dayText + QLatin1Char(' ') + cleaned;
        break;
    case Layout::dated:
        name = dayText;
        break;
    case Layout::direct:
        break;
    }
    // One level, however long the folder text: a name past 255 bytes fails every copy.
    name = FileName::safe(name, QString());

    // Replaces the whole name, job folder included. It has to come before the day numbering, whose
    // fallback to 1 would otherwise file a photo from outside the project under "Day 1".
    if (span && date && !projectDay(*date, span->first, span->days))
        return offDateFolder(*date);
    if (!dayOne)
        return name;
    // Without a span the project has no last day. A missing date counts as the first day, and a
    // date that projectDay places nowhere, such as one before dayOne, also gets "Day 1".
    const qint64 days = span ? span->days : std::numeric_limits<qint64>::max();
    const qint64 number = projectDay(date.value_or(*dayOne), *dayOne, days).value_or(1);
    const QString dayFolder = QStringLiteral("Day ") + QString::number(number);
    // The day folder is a level of its own: "Gala" on the second day gives "Gala/Day 2", and the
    // direct layout, which has no name, just "Day 2".
    return name.isEmpty() ? dayFolder : name + QLatin1Char('/') + dayFolder;
}

// With no date given, a dated layout uses the current day, so calls on either side of midnight can
// differ; the off-date rule is skipped and day folders give "Day 1".
QString IngestSettings::primaryFolder() const
{
    return folderIn(primary, std::nullopt);
}

QString IngestSettings::folderIn(const QString &root, const std::optional<QDateTime> &date) const
{
    return joined(root, jobFolderName(date, 0));
}

std::optional<QString> IngestSettings::backupFolder() const
{
    if (!backup)
        return std::nullopt;
    return folderIn(*backup, std::nullopt);
}

// Both filters must pass. The camera rating and the ledger play no part in this answer.
bool IngestSettings::wants(const SourceFile &file) const
{
    return passesLock(lockFilter, file) && passesType(filter, file);
}

QString IngestSettings::toString(Layout layout)
{
    return layoutTexts.toString(layout);
}

// None for a text that matches no entry; choosing a default is left to the caller.
std::optional<Layout> IngestSettings::layoutFromString(const QString &text)
{
    return layoutTexts.fromString(text);
}

// The count is part of the type: a new layout needs it raised here, in layoutTexts and in the
// header, and a case in jobFolderName.
std::array<Layout, 4> IngestSettings::allLayouts()
{
    return layoutTexts.all();
}

QString IngestSettings::toString(Filter filter)
{
    return filterTexts.toString(filter);
}

std::optional<Filter> IngestSettings::filterFromString(const QString &text)
{
    return filterTexts.fromString(text);
}

std::array<Filter, 3> IngestSettings::allFilters()
{
    return filterTexts.all();
}

QString IngestSettings::title(Filter filter)
{
    return filterTitles.toString(filter);
}

QString IngestSettings::toString(LockFilter lockFilter)
{
    return lockFilterTexts.toString(lockFilter);
}

std::optional<LockFilter> IngestSettings::lockFilterFromString(const QString &text)
{
    return lockFilterTexts.fromString(text);
}

std::array<LockFilter, 3> IngestSettings::allLockFilters()
{
    return lockFilterTexts.all();
}
