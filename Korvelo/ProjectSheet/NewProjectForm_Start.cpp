#include "Korvelo/ProjectSheet/NewProjectForm.h"

#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Selects/LightroomCatalog.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The modification dates of the last three files by name in each folder of a card's
// DCIM; a folder or file that can't be read adds nothing.
QList<QDateTime> newestDates(const QString &card)
{
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QList<QDateTime> dates;
    const QString dcim = card + QStringLiteral("/DCIM");
    for (const QString &entry : QDir(dcim).entryList(everything, QDir::Unsorted)) {
        const QString folder = dcim + u'/' + entry;
        QStringList names = QDir(folder).entryList(everything, QDir::Unsorted);
        names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
        std::sort(names.begin(), names.end());
        for (qsizetype index = std::max<qsizetype>(names.size() - 3, 0); index < names.size(); ++index) {
            const QDateTime modified = QFileInfo(folder + u'/' + names[index]).lastModified();
            if (modified.isValid())
                dates.append(modified);
        }
    }
    return dates;
}

} // namespace

std::optional<QString> NewProjectForm::storedFolder(const QString &key)
{
    const std::optional<QString> path = Defaults::standard().stringValue(key);
    if (!path || path->isEmpty() || !QFileInfo(*path).isDir())
        return std::nullopt;
    return *path;
}

NewProjectForm NewProjectForm::fromSettings()
{
    const Defaults &settings = Defaults::standard();
    NewProjectForm form;
    form.addDate = settings.boolValue(addDateKey).value_or(true);
    form.dateStyle = settings.stringValue(Project::dateStyleKey) == QStringLiteral("iso") ? QStringLiteral("iso")
                                                                                           : QStringLiteral("dmy");
    form.root = storedFolder(rootKey);
    form.backupOn = settings.boolValue(backupOnKey).value_or(true);
    form.backupRoot = storedFolder(backupRootKey);
    form.makeCatalog = settings.boolValue(makeCatalogKey).value_or(true);
    form.catalogUnavailable = LightroomCatalog::unavailable();
    return form;
}

std::optional<QString> NewProjectForm::defaultCatalogRoot()
{
    if (const std::optional<QString> stored = storedFolder(catalogRootKey))
        return stored;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        return std::nullopt;
    return pictures + QStringLiteral("/Lightroom");
}

std::optional<QDateTime> NewProjectForm::cardsShootDate()
{
    QList<QDateTime> dates;
    for (const QString &drive : CardScanner::mountedDrives()) {
        if (CardScanner::isCard(drive))
            dates += newestDates(drive);
    }
    if (dates.isEmpty())
        return std::nullopt;
    // Pictures taken before six in the morning belong to the night before.
    const QDateTime shifted = std::max_element(dates.cbegin(), dates.cend())->addSecs(-21600);
    return shifted.toLocalTime().date().startOfDay();
}
