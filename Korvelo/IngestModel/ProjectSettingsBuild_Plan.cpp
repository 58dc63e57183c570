// Projects with a folder plan: the plan names each photo's folders; the build numbers the
// plan's batches and tells a card seen before (a later visit) from a new one.
#include "Korvelo/IngestModel/ProjectSettingsBuild.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "KorveloCore/Metadata/CameraRating.h"

#include <QFileInfo>

#include <algorithm>

namespace {

bool hasStep(const FolderPlan &plan, FolderPlan::Step::Kind kind)
{
    return std::any_of(plan.steps.cbegin(), plan.steps.cend(), [kind](const auto &step) { return step.kind == kind; });
}

// The HEIF family counts as JPEG here, and the extension is lower-cased first so that "JPG"
// matches too.
bool isJpegLike(const SourceFile &file)
{
    static const QSet<QString> extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("hif"),
                                             QStringLiteral("heic"), QStringLiteral("heif")};
    return extensions.contains(file.ext().toLower());
}

// A card folder found on disk, with the card and visit numbers read from its name.
struct ExistingCard
{
    QString folder;
    FolderPlan::CardVisit visit;
};

} // namespace

// The parent flag, the rating flag and the labels must be set before the batches are counted,
// since planKey() reads them through planPhoto() and planPath(). Card numbers come after the
// counting, because the path above a card folder can contain the batch name.
void ProjectSettingsBuild::withPlan(IngestSettings &settings)
{
    const FolderPlan &plan = *m_snapshot->project.folderPlan;
    m_snapshot->dropParent = plan.parent.has_value();
    m_snapshot->rated = hasStep(plan, FolderPlan::Step::Kind::rated);
    labelSerials();
    const Snapshot &snapshot = *m_snapshot;
    countBatches([&snapshot](const SourceFile &file, int card) { return snapshot.planKey(file, card); });
    if (hasStep(plan, FolderPlan::Step::Kind::card))
        numberCards();
    settings.flattenCards = true;
    settings.folderPerFile = hasStep(plan, FolderPlan::Step::Kind::jpeg);
    const std::shared_ptr<const Snapshot> shared = m_snapshot;
    settings.photoFolder = [shared](const SourceFile &file, int card) { return shared->planFolder(file, card); };
}

// Gives each card a card number and a visit number within the folder that will hold it, which is
// worked out from the card's first file. The plan must have a card step, which withPlan() checks
// before calling. Cards without files, or for which the plan gives no levels above the card step,
// get no entry.
void ProjectSettingsBuild::numberCards()
{
    const FolderPlan &plan = *m_snapshot->project.folderPlan;
    const auto step = std::find_if(plan.steps.cbegin(), plan.steps.cend(),
                                   [](const auto &s) { return s.kind == FolderPlan::Step::Kind::card; });
    const QString word = step->word();
    QHash<QString, QList<ExistingCard>> existing; // card key → card folders already there
    QHash<QString, QSet<int>> used;
    for (int card = 0; card < m_input.cards.size(); ++card) {
        const QList<SourceFile> &files = m_input.cards[card].corrected;
        if (files.isEmpty())
            continue;
        const SourceFile &first = files.first();
        const QString batch = m_snapshot->batch(m_snapshot->planKey(first, card));
        // The card number 1 is a placeholder: only the levels above the card step are kept from
        // this photo's path.
        const FolderPlan::Photo photo = m_snapshot->planPhoto(first, card, batch, 1);
        // The plan answers the levels above its card step for any batch; the photo's own
        // path gives them with its batch.
        const auto above = plan.folders(photo, FolderPlan::Step::Kind::card);
        if (!above)
            continue;
        const auto path = m_snapshot->planPath(plan.folders(photo).mid(0, above->size()));
        // The disk is read once per path. Later cards with the same path reuse the list, and
        // `used` also holds the numbers already handed out in this build, so two new cards don't
        // share one.
        if (!existing.contains(*path)) {
            QList<ExistingCard> &found = existing[*path];
            for (const QString &raws : m_raws) {
                const QString under = path->isEmpty() ? raws : raws + QLatin1Char('/') + *path;
                for (const QString &name : m_listings.entries(under)) {
                    if (const auto visit = FolderPlan::cardVisit(name, word)) {
                        found.append({under + QLatin1Char('/') + name, *visit});
                        used[*path].insert(visit->card);
                    }
                }
            }
        }
        QSet<QString> keys;
        for (const SourceFile &file : files)
            keys.insert(FolderListings::nameSizeKey(QFileInfo(file.url).fileName(), file.size));
        // One file with the same name and size in an existing card folder is enough to treat the
        // card as seen before.
        const auto earlier = std::find_if(existing[*path].cbegin(), existing[*path].cend(), [&](const ExistingCard &e) {
            return m_listings.nameSizeKeys(e.folder).intersects(keys);
        });
        FolderPlan::CardVisit number;
        if (earlier == existing[*path].cend()) {
            const QSet<int> &taken = used[*path];
            // A new card goes one past the highest number taken, so gaps stay open: with 1 and 3
            // in use it becomes 4, and in an empty folder 1.
            number.card = (taken.isEmpty() ? 0 : *std::max_element(taken.cbegin(), taken.cend())) + 1;
            used[*path].insert(number.card);
        } else {
            number.card = earlier->visit.card;
            // A returning card keeps its number and gets a visit past those on disk: folders for
            // visits 1 and 2 of card 2 raise it to visit 3.
            for (const ExistingCard &e : existing[*path])
                if (e.visit.card == number.card)
                    number.visit = std::max(number.visit, e.visit.visit + 1);
        }
        m_snapshot->cardNumbers.insert(card, number);
    }
}

// Collects what the plan needs to name a photo's folders. Owner and camera come from who(), so a
// file without a serial is filed with its card's main camera, while date, lock and stars are the
// file's own.
FolderPlan::Photo ProjectSettingsBuild::Snapshot::planPhoto(const SourceFile &file, int card, const QString &batch,
                                                            int cardNumber) const
{
    const SourceFile &camera = who(file, card);
    const QString owner = ownerOf(file, card);
    const auto label = labels.constFind(camera.serial);
    FolderPlan::Photo photo;
    photo.captureDate = file.captureDate;
    photo.day = day(file.captureDate, owner);
    photo.owner = owner;
    photo.batch = batch;
    photo.camera = IngestNames::cameraFolder(camera, owner,
                                             label == labels.cend() ? std::nullopt : std::optional<QString>(*label));
    photo.card = cardNumber;
    // A default that planFolder() replaces when the card has a known visit.
    photo.cardIngest = 1;
    photo.locked = file.locked;
    // Ratings are looked up only for a plan with a rated step; for other plans the stars stay 0.
    photo.stars = rated ? CameraRating::cached(file.url, file.modified) : 0;
    photo.isJPEG = isJpegLike(file);
    return photo;
}

// Joins the levels into a relative path, without the first one when the parent is already in the
// destination: "Parent", "Day", "01" become "Day/01". A missing list stays missing, which is how
// countBatches() learns that a file has no batch.
std::optional<QString> ProjectSettingsBuild::Snapshot::planPath(const std::optional<QStringList> &folders) const
{
    if (!folders)
        return std::nullopt;
    return (dropParent ? folders->mid(1) : *folders).join(QLatin1Char('/'));
}

// The batch is left empty because its name is looked up with this very key; only the levels above
// the batch step are asked for.
std::optional<QString> ProjectSettingsBuild::Snapshot::planKey(const SourceFile &file, int card) const
{
    return planPath(project.folderPlan->folders(planPhoto(file, card, QString(), 1), FolderPlan::Step::Kind::batch));
}

// Finds the batch through the key first, then asks the plan for the full path. A card that
// numberCards() gave no entry uses its position plus one, so position 2 becomes card 3, on visit
// 1.
QString ProjectSettingsBuild::Snapshot::planFolder(const SourceFile &file, int card) const
{
    const auto number = cardNumbers.constFind(card);
    const bool known = number != cardNumbers.cend();
    FolderPlan::Photo photo = planPhoto(file, card, batch(planKey(file, card)), known ? number->card : card + 1);
    photo.cardIngest = known ? number->visit : 1;
    return *planPath(project.folderPlan->folders(photo));
}
