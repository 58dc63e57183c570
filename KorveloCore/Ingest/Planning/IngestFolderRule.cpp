/*
 * Works out the relative folder of a planned file from the job or photo folder and the card, disk
 * and source folders that the settings ask for. The constructor counts the image folders of the
 * sources once, from the complete scan, because a single file can't tell whether its card has
 * several. After that, folder only combines settings, counts and the file's path. Sources, scans
 * and counts are matched by the same index.
 */
#include "KorveloCore/Ingest/Planning/IngestFolderRule.h"

#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Support/FileName.h"

#include <QDir>
#include <QSet>

namespace {

// Counts distinct folders, not images: pictures in "DCIM/100A" and "DCIM/101A" give 2 however many
// there are. Images lying directly in the base add nothing.
int imageFolderCount(const QString &source, const QList<SourceFile> &files)
{
    const QString base = QDir::cleanPath(CardScanner::cardBase(source).value_or(source));
    QSet<QString> folders;
    for (const SourceFile &file : files) {
        if (!CardScanner::imageExtensions().contains(file.ext().toLower()))
            continue;
        const QString folder = QDir::cleanPath(QFileInfo(file.url).path());
        if (folder != base)
            folders.insert(folder);
    }
    return int(folders.size());
}

// The file's folders below its source. Names come from the card, so each is made safe as
// a folder name.
QStringList ownFolders(const SourceFile &file, const QString &source)
{
    const QString root = QDir::cleanPath(source);
    const QString folder = QDir::cleanPath(QFileInfo(file.url).path());
    // The added slash keeps "/cards/A2" from counting as inside "/cards/A". A file directly in the
    // source has no folders of its own and also ends here.
    if (!folder.startsWith(root + QLatin1Char('/')))
        return {};
    QStringList components = folder.sliced(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &component : components)
        component = RenameTemplate::clean(component, true);
    components.removeAll(QString());
    return components;
}

} // namespace

IngestFolderRule::IngestFolderRule(const QStringList &sources, const QList<QList<SourceFile>> &scanned,
                                   const IngestSettings &settings)
    : m_sources(sources)
    , m_settings(settings)
{
    // A source without a scan gets a count of 0, so the list has an entry for each source and
    // pmFolders can index it.
    for (qsizetype s = 0; s < sources.size(); ++s)
        m_imageFolders.append(imageFolderCount(sources[s], s < scanned.size() ? scanned[s] : QList<SourceFile>()));
}

QString IngestFolderRule::folder(const SourceFile &file, int source) const
{
    QStringList parts;
    if (m_settings.photoFolder)
        parts.append(m_settings.photoFolder(file, source));
    else
        parts.append(m_settings.jobFolderName(file.captureDate, source));
    parts += m_settings.pm ? pmFolders(file, source) : cardFolders(file, source);
    // Every level passes the one cleaning, whoever named it: the callback, the options,
    // the user's card names or the card itself.
    return FileName::safePath(parts.join(QLatin1Char('/')));
}

QStringList IngestFolderRule::cardFolders(const SourceFile &file, int source) const
{
    // A photo folder callback decides the layout alone here; pmFolders has no such check.
    if (!m_settings.cardFolders || m_settings.flattenCards || m_settings.photoFolder)
        return {};
    const QStringList &names = m_settings.cardFolderNames.value_or(QStringList());
    // Names may be fewer than the sources: with two names, the third source, index 2, becomes
    // "Card3".
    const QString card = source < names.size() ? names[source] : QStringLiteral("Card%1").arg(source + 1);
    return QStringList{card} + ownFolders(file, m_sources[source]);
}

QStringList IngestFolderRule::pmFolders(const SourceFile &file, int source) const
{
    const PMFolders &pm = *m_settings.pm;
    QStringList parts;
    const bool namedWithSequence = (pm.copyInto == PMFolders::CopyInto::named
                                    || pm.copyInto == PMFolders::CopyInto::datedNamed)
                                   && PMFolders::hasSequence(pm.folderName);
    const bool oneSourceOnly = pm.diskFolderOnlyForSeveral && m_sources.size() == 1;
    // The disk folder is left out if any one of the three conditions holds.
    if (!pm.mergeDisks && !namedWithSequence && !oneSourceOnly)
        parts.append(RenameTemplate::clean(QFileInfo(QDir::cleanPath(m_sources[source])).fileName(), false));
    switch (pm.structure) {
    case PMFolders::SourceStructure::ignore:
        break;
    case PMFolders::SourceStructure::preserve:
        parts += ownFolders(file, m_sources[source]);
        break;
    case PMFolders::SourceStructure::keepNames:
        // With a single image folder its name would tell nothing apart, so the files go without
        // it. With two or more, "DCIM/100A" gives "100A".
        if (m_imageFolders[source] >= 2) {
            QStringList own = ownFolders(file, m_sources[source]);
            if (!own.isEmpty() && own.first().compare(QLatin1String("DCIM"), Qt::CaseInsensitive) == 0)
                own.removeFirst();
            parts += own;
        }
        break;
    }
    return parts;
}
