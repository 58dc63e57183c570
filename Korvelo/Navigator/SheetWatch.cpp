#include "Korvelo/Navigator/SheetWatch.h"
#include "Korvelo/Navigator/FolderJournal.h"

#include "KorveloCore/Imaging/FileKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstring>
#include <string_view>

namespace {

// The gathering time of a burst of changes: a camera tether or a copy writes many files
// in a row, and each batch costs the owner one rescan.
constexpr int latencyMs = 500;

QString normalised(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
    return path.normalized(QString::NormalizationForm_C);
}

} // namespace

bool SheetWatch::isOfInterestName(const char *name)
{
    if (name[0] == '.' || name[0] == '~')
        return false; // hidden, or a program's temporary
    const char *dot = std::strrchr(name, '.');
    if (!dot || dot == name)
        return false;
    // Every known extension is short ASCII; a longer one need not be decoded to fail.
    const size_t length = std::strlen(dot + 1);
    if (length == 0 || length > 8)
        return false;
    // A listing asks this for every entry of a folder, and a folder holds few distinct
    // extensions: each is decided once per thread and remembered by its bytes, in a list
    // short enough that a search beats hashing.
    thread_local std::vector<std::pair<std::string, bool>> decided;
    const std::string_view extension(dot + 1, length);
    for (const auto &[known, ofInterest] : decided) {
        if (known == extension)
            return ofInterest;
    }
    const bool ofInterest = FileKinds::isPhotoExtension(QString::fromLatin1(dot + 1, qsizetype(length)).toLower());
    if (decided.size() < 64)
        decided.emplace_back(extension, ofInterest);
    return ofInterest;
}


SheetWatch::SheetWatch(QObject *parent)
    : QObject(parent)
    , m_events(FileEvents::Scope::Contents)
{
    m_events.setLatency(latencyMs);
    connect(&m_events, &FileEvents::changed, this, &SheetWatch::report);
    connect(&m_events, &FileEvents::overflowed, this, &SheetWatch::relist);
}

bool SheetWatch::isOfInterest(const QString &path)
{
    return isOfInterestName(QFile::encodeName(path.section(u'/', -1)).constData());
}

void SheetWatch::watch(const QStringList &folders, bool recursive, const std::optional<Mark> &since)
{
    QStringList wanted;
    for (const QString &folder : folders)
        wanted.append(normalised(folder));
    if (!since && m_watching && wanted == m_folders && recursive == m_recursive)
        return;
    ++m_generation;
    m_folders = wanted;
    m_recursive = recursive;
    m_baseline.reset();
    m_events.watch(m_folders, m_recursive);
    m_watching = !m_folders.isEmpty();
    if (!m_watching || !since)
        return;
    // Watches are in place before the listing, so a change made meanwhile is either in
    // the listing or in a later batch.
    m_baseline = Mark::after(*since, m_folders, m_recursive);
    const QSet<QString> changed = since->differences(*m_baseline);
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, changed, generation] {
        if (generation == m_generation)
            deliver(changed);
    });
}

void SheetWatch::stop()
{
    ++m_generation;
    m_events.stop();
    m_folders.clear();
    m_baseline.reset();
    m_watching = false;
}

SheetWatch::Mark SheetWatch::mark() const
{
    // The journal hears from before the listing begins, so a change made meanwhile is in
    // the listing or in the journal.
    auto journal = std::make_shared<FolderJournal>(m_folders, m_recursive);
    Mark mark = Mark::of(m_folders, m_recursive);
    mark.journal = std::move(journal);
    return mark;
}

bool SheetWatch::isInside(const QString &folder) const
{
    const QString composed = folder.normalized(QString::NormalizationForm_C);
    for (const QString &watched : m_folders) {
        if (composed == watched)
            return true;
        if (m_recursive && composed.startsWith(watched) && composed.at(watched.size()) == u'/')
            return true;
    }
    return false;
}

void SheetWatch::report(const QStringList &paths)
{
    QSet<QString> files;
    for (const QString &path : paths) {
        if (isOfInterest(path) && isInside(path.section(u'/', 0, -2)))
            files.insert(path);
    }
    deliver(files);
}

// Events were lost: what differs between the last listing and a fresh one stands in for
// them. Without an earlier listing every file counts as touched.
void SheetWatch::relist()
{
    Mark fresh = Mark::of(m_folders, m_recursive);
    const QSet<QString> changed = m_baseline ? m_baseline->differences(fresh) : fresh.paths();
    m_baseline = std::move(fresh);
    deliver(changed);
}

void SheetWatch::deliver(const QSet<QString> &files)
{
    if (!files.isEmpty() && onChange)
        onChange(files);
}
