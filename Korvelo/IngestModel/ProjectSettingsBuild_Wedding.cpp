// Wedding projects: each card gets a card folder per shoot ("Card 2 - Second"); a card
// seen before goes back into its folder, found by a file of the same path and size.
#include "Korvelo/IngestModel/ProjectSettingsBuild.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

struct RelativeFile
{
    QString path;
    qint64 size = 0;
};

// Gives the path below the root, so "/v/A/DCIM/1.jpg" under "/v/A" becomes "DCIM/1.jpg". The added
// slash keeps "/v/AB" from passing as part of "/v/A". A file outside the root is reduced to its
// name.
QString relativeTo(const QString &root, const QString &path)
{
    const QString base = QDir::cleanPath(root);
    const QString file = QDir::cleanPath(path);
    if (file.startsWith(base + QLatin1Char('/')))
        return file.mid(base.size() + 1);
    return QFileInfo(file).fileName();
}

} // namespace

// Picks a card folder name for each pair of card and shoot, since a card can hold files from
// several shoots. The numbers run separately in each shoot.
void ProjectSettingsBuild::wedding(IngestSettings &settings)
{
    QHash<QString, QSet<int>> used; // shoot folder → card numbers taken
    for (int card = 0; card < m_input.cards.size(); ++card) {
        const QList<SourceFile> &files = m_input.cards[card].corrected;
        if (files.isEmpty())
            continue;
        // One owner is set for the whole card, taken from its main camera, so files from a second
        // camera on it don't split the card over two folders.
        const SourceFile identity = m_snapshot->identity.value(card, files.first());
        const QString owner = FolderPlan::safe(IngestNames::owner(identity));
        m_snapshot->cardOwners.insert(card, owner);
        QList<RelativeFile> relative;
        QStringList shoots;
        for (const SourceFile &file : files) {
            relative.append({relativeTo(m_input.cards[card].url, file.url), file.size});
            // The shoot is the first part of the day folder: "Shoot/Day 2" counts under "Shoot".
            const QString shoot = m_snapshot->day(file.captureDate, owner).section(QLatin1Char('/'), 0, 0);
            if (!shoots.contains(shoot))
                shoots.append(shoot);
        }
        shoots.sort();
        for (const QString &shoot : shoots) {
            const QStringList dirs = cardDirs(shoot);
            // The numbers on disk are read once per shoot; after that the set also holds those
            // given to earlier cards in this build. Each name can be parsed here because
            // cardDirs() returns only folders with a card number.
            if (!used.contains(shoot)) {
                QSet<int> &numbers = used[shoot];
                for (const QString &dir : dirs)
                    numbers.insert(*IngestNames::cardNumber(QFileInfo(dir).fileName(), QStringLiteral("Card")));
            }
            // A folder is reused when it ends in the same owner and holds at least one of the
            // card's files at the same relative path and size. A card that has passed to another
            // photographer therefore gets a new folder.
            const auto earlier = std::find_if(dirs.cbegin(), dirs.cend(), [&](const QString &dir) {
                if (!dir.endsWith(QStringLiteral(" - ") + owner))
                    return false;
                return std::any_of(relative.cbegin(), relative.cend(), [&](const RelativeFile &file) {
                    const QFileInfo there(dir + QLatin1Char('/') + file.path);
                    return there.isFile() && there.size() == file.size;
                });
            });
            QString name;
            if (earlier == dirs.cend()) {
                const QSet<int> &taken = used[shoot];
                // With cards 1 and 2 taken, whoever owns them, the next folder is "Card 3 - " and
                // the owner.
                const int number = (taken.isEmpty() ? 0 : *std::max_element(taken.cbegin(), taken.cend())) + 1;
                used[shoot].insert(number);
                name = QStringLiteral("Card %1 - ").arg(number) + owner;
            } else {
                name = QFileInfo(*earlier).fileName();
            }
            m_snapshot->weddingCards.insert(QString::number(card) + QLatin1Char('|') + shoot, name);
        }
    }
    const std::shared_ptr<const Snapshot> shared = m_snapshot;
    settings.photoFolder = [shared](const SourceFile &file, int card) { return shared->weddingFolder(file, card); };
}

// Lists card folders, as full paths, directly in the shoot folder and in its "Day " subfolders,
// across the raws folders, so a number used on one day isn't given to a new card on another.
QStringList ProjectSettingsBuild::cardDirs(const QString &shoot)
{
    QStringList dirs;
    const auto keepCards = [&](const QString &folder) {
        for (const QString &name : m_listings.entries(folder))
            if (IngestNames::cardNumber(name, QStringLiteral("Card")))
                dirs.append(folder + QLatin1Char('/') + name);
    };
    for (const QString &raws : m_raws) {
        const QString shootFolder = raws + QLatin1Char('/') + shoot;
        keepCards(shootFolder);
        for (const QString &name : m_listings.entries(shootFolder))
            if (name.startsWith(QStringLiteral("Day ")))
                keepCards(shootFolder + QLatin1Char('/') + name);
    }
    return dirs;
}

// Repeats the owner, day and shoot steps of wedding(), so that the lookup key comes out the same.
// If no name was stored, the card's position plus one is used: position 0 gives "Card 1 - " and
// the owner.
QString ProjectSettingsBuild::Snapshot::weddingFolder(const SourceFile &file, int card) const
{
    const QString owner = cardOwners.value(card, FolderPlan::safe(IngestNames::owner(file)));
    const QString dayFolder = day(file.captureDate, owner);
    const QString shoot = dayFolder.section(QLatin1Char('/'), 0, 0);
    const QString name = weddingCards.value(QString::number(card) + QLatin1Char('|') + shoot,
                                            QStringLiteral("Card %1 - ").arg(card + 1) + owner);
    return dayFolder + QLatin1Char('/') + name;
}
