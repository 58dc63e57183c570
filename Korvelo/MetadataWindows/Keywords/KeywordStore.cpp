/*
 * Holds the flat keyword list and the keyword tree in memory and saves each change, the list to
 * the settings and the tree to a text file. load() runs once, in the constructor, and marks an
 * existing file it could not read in m_damaged. setTree() updates memory, tells the listeners and
 * then writes; writeTree() first moves a marked file out of the way.
 */
#include "Korvelo/MetadataWindows/Keywords/KeywordStore.h"

#include "KorveloCore/Metadata/EditingAids/StructuredKeywords.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DamagedFile.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Text/TextDecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString flatKey = QStringLiteral("keywordList");

const QString notSaved = QStringLiteral("The keyword tree couldn't be saved");

} // namespace

KeywordStore &KeywordStore::shared()
{
    static KeywordStore store(Defaults::standard(), standardTreeFile());
    return store;
}

QString KeywordStore::standardTreeFile()
{
    return AppPaths::support() + QStringLiteral("/StructuredKeywords_UTF-8.txt");
}

KeywordStore::KeywordStore(Defaults &settings, const QString &treeFile)
    : m_settings(settings)
    , m_treeFile(treeFile)
{
    load();
}

void KeywordStore::load()
{
    m_flat = m_settings.stringListValue(flatKey).value_or(QStringList());
    QFile file(m_treeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_damaged = file.exists(); // none yet, or one that can't be read and must not be lost
        return;
    }
    const QByteArray bytes = file.readAll();
    const std::optional<QString> text = TextDecoding::utf8(bytes);
    // A read that broke off could still decode as valid but shortened text, so the file's error
    // state is checked too.
    if (!text || file.error() != QFileDevice::NoError) {
        m_damaged = true;
        return;
    }
    m_tree = StructuredKeywords::parse(*text);
}

void KeywordStore::setFlat(const QStringList &keywords)
{
    m_flat = keywords;
    m_settings.setValue(flatKey, keywords);
    emit flatChanged();
}

void KeywordStore::setTree(const QList<KeywordNode> &tree)
{
    // Memory and listeners come first, so the panels show the new tree even when the write fails.
    m_tree = tree;
    emit treeChanged();
    writeTree();
}

void KeywordStore::writeTree()
{
    try {
        // If setting the file aside throws, the write below is not reached and m_damaged stays
        // true, so the next change tries again.
        if (m_damaged)
            setDamagedFileAside();
        QDir().mkpath(QFileInfo(m_treeFile).absolutePath()); // the write names what failed
        AtomicFile::write(m_treeFile, StructuredKeywords::serialize(m_tree).toUtf8());
    } catch (const AtomicFile::Failure &failure) {
        // The two-argument arg() fills both places in one pass, so a "%2" within the sentence is
        // left as it is.
        emit problem(notSaved, QStringLiteral("%1\n%2\nYour changes are kept until Korvelo quits.")
                                   .arg(failure.sentence(), QDir::toNativeSeparators(m_treeFile)));
    }
}

void KeywordStore::setDamagedFileAside()
{
    // exists() follows links and is false for a dangling one, so the link itself is checked for as
    // well.
    if (!QFileInfo::exists(m_treeFile) && !QFileInfo(m_treeFile).isSymLink()) {
        m_damaged = false; // removed meanwhile: nothing left to keep
        return;
    }
    const QString aside = DamagedFile::setAside(m_treeFile, m_treeFile);
    // Cleared before the signal, so a slot that changes the tree again does not set a second file
    // aside.
    m_damaged = false;
    emit problem(QStringLiteral("The keyword tree file couldn't be read"),
                 QStringLiteral("It isn't readable UTF-8 text, so Korvelo started with an empty tree. The file is kept as "
                                "%1.")
                     .arg(QDir::toNativeSeparators(aside)));
}

void KeywordStore::apply(const QStringList &keywords, const std::optional<QString> &hierarchy) const
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (add)
        add(keywords, hierarchy);
}

void KeywordStore::applyToFiles(const QStringList &keywords, const std::optional<QString> &hierarchy,
                                const QStringList &paths) const
{
    if (drop)
        drop(keywords, hierarchy, paths);
}
