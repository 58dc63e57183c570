#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/Photos/PhotoScanner.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Removes "." and ".." components, doubled and trailing slashes.
QString standardised(const QString &path)
{
    return QDir::cleanPath(path);
}

QStringList withoutRepeats(const QStringList &folders)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        const QString path = standardised(folder);
        if (!seen.contains(path)) {
            seen.insert(path);
            kept.append(folder);
        }
    }
    return kept;
}

// /a/b inside /a goes; /ab beside /a stays.
QStringList withoutNested(const QStringList &folders)
{
    QStringList kept;
    for (const QString &folder : folders) {
        const QString path = standardised(folder);
        const bool nested = std::any_of(folders.begin(), folders.end(), [&](const QString &other) {
            return path.startsWith(standardised(other) + QLatin1Char('/'));
        });
        if (!nested)
            kept.append(folder);
    }
    return kept;
}

} // namespace

Library::Library(Passkey, const QStringList &folders, bool recursive)
    : m_services(LibraryServices::current())
{
    QStringList kept = withoutRepeats(folders);
    if (recursive)
        kept = withoutNested(kept);
    m_folders = kept;
    m_recursive = recursive;
    m_key = key(m_folders);
    m_stacks.onProgress = [this] {
        if (onStackProgress)
            onStackProgress();
    };
    m_stacks.onReady = [this] {
        // The grid's cells are about to stand for other photos: the owner notes which
        // photos it had selected while the cells still say so.
        if (onBeforeReorder)
            onBeforeReorder();
        m_order.refresh();
        if (onStacksReady)
            onStacksReady();
    };
    m_credentials.onStored = [this](int photo) {
        if (onCredentials)
            onCredentials(photo);
    };
}

Library::~Library()
{
    // Before the queued writes drain: no print starts while they run.
    m_stacks.cancel();
}

void Library::setStacked(bool stacked)
{
    m_stacks.setStacked(stacked);
    m_order.refresh();
}

std::shared_ptr<Library> Library::make(const QStringList &folders, bool recursive, std::optional<QList<Photo>> scanned)
{
    auto library = std::make_shared<Library>(Passkey(), folders, recursive);
    QList<Photo> photos;
    if (scanned) {
        photos = std::move(*scanned);
    } else {
        for (const QString &folder : library->m_folders)
            photos += PhotoScanner::scan(folder, recursive);
    }
    // JPEG copies of RAW frames kept elsewhere in a project tree show once, as the RAW.
    const bool inProject = std::any_of(library->m_folders.begin(), library->m_folders.end(), [&](const QString &folder) {
        return library->m_services.projectFolder(folder).has_value();
    });
    if (recursive && inProject)
        photos = PhotoScanner::withoutCopies(photos);
    library->m_photos = std::move(photos);
    library->m_infos = QList<std::optional<PhotoInfo>>(library->m_photos.size());
    library->m_order.refresh();
    library->loadMetadata();
    library->loadInfo(true);
    return library;
}

QString Library::key(const QStringList &folders)
{
    QStringList paths;
    for (const QString &folder : withoutRepeats(folders))
        paths.append(standardised(folder));
    // Code-point order (which UTF-8 bytes keep), never the user's language: the key
    // names files.
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    return paths.join(QLatin1Char('\n'));
}

QString Library::displayName() const
{
    if (m_title)
        return *m_title;
    QStringList names;
    for (const QString &folder : m_folders)
        names.append(QFileInfo(standardised(folder)).fileName());
    QString name;
    if (names.size() >= 3)
        name = names.first() + QStringLiteral(" + ") + QString::number(names.size() - 1) + QStringLiteral(" more");
    else
        name = names.join(QStringLiteral(" + "));
    if (m_recursive)
        name += QStringLiteral(" + subfolders");
    return name;
}
