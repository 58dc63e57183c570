/*
 * Lays out the caching settings and shows how much room each kept folder takes, with a button to
 * clear it. The rows from folders() drive the second half: a row's title is the key to its size
 * label, its Clear button and its measured total. measure() adds up the folders on a pool thread
 * and hands the totals to the main thread, where showSizes() puts them into the labels. Clearing
 * goes from askClear() through clear() and ends in a new measurement, so the labels show what is
 * really left.
 */
#include "Korvelo/SettingsWindow/CachingPage.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <filesystem>

namespace {

const QString policyKey = QStringLiteral("thumbCachePolicy");
// Serves as a row's title and as the key that clear() and clearMessage() compare with, so it has
// to stay the same text in all of them.
const QString thumbnailsRow = QStringLiteral("Thumbnails");

QString clearMessage(const QString &title)
{
    if (title == thumbnailsRow)
        return QStringLiteral("Network folders load their thumbnails from the drive again. Your photos aren't touched.");
    if (title == QLatin1String("Stacks"))
        return QStringLiteral(
            "Folders open one by one until their stacks are worked out again. Your photos aren't touched.");
    // Reached by "Safety copies" and by any title not handled above, so a new row gets this
    // warning unless it has a case of its own.
    return QStringLiteral(
        "Changes Korvelo made so far can't be put back afterwards. Your photos and their current metadata aren't "
        "touched.");
}

// The support folder as the user knows it: the home folder as "~".
QString shownSupportFolder()
{
    const QString home = QDir::homePath();
    QString folder = AppPaths::support();
    // The slash keeps a neighbour with a longer name from matching: with the home folder
    // "/home/u", "/home/u/data" becomes "~/data" but "/home/u2/data" stays whole. Separators are
    // made native only at the end, as the comparison relies on forward slashes.
    if (folder.startsWith(home + QLatin1Char('/')))
        folder.replace(0, home.size(), QStringLiteral("~"));
    return QDir::toNativeSeparators(folder);
}

} // namespace

// Built at the first call and constant afterwards, so the worker in measure() can read it
// alongside the main thread. The second text of each row is the folder's name below the support
// folder.
const QList<CachingPage::Row> &CachingPage::folders()
{
    static const QList<Row> rows = {
        {thumbnailsRow, QStringLiteral("Thumbnails"), QStringLiteral("Pictures of photos on network drives")},
        {QStringLiteral("Stacks"), QStringLiteral("Fingerprints"),
         QStringLiteral("Each folder's stacks, so it reopens stacked straight away")},
        {QStringLiteral("Safety copies"), QStringLiteral("Sidecar backups"),
         QStringLiteral("Sidecars and files before Korvelo changed them, so a change can be put back")},
    };
    return rows;
}

CachingPage::CachingPage(std::function<int(const Alert &)> runAlert, QWidget *parent)
    : QWidget(parent)
    , m_runAlert(std::move(runAlert))
{
    setAccessibleName(tr("Caching settings"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(networkSection());
    column->addWidget(keptSection());
    column->addWidget(tidyingSection());
    column->addStretch();
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        if (key == policyKey)
            showOfferEnabled();
    });
    // Needs the sections built above: m_offer comes from networkSection(), and the labels and
    // buttons that showSizes() fills come from keptSection(). showSizes() runs before any total is
    // known, so the rows start with "…" and a disabled Clear button until measure() reports.
    showOfferEnabled();
    showSizes();
    measure();
}

QWidget *CachingPage::networkSection()
{
    QFormLayout *form = nullptr;
    QGroupBox *section = SettingsControls::section(tr("Thumbnails for network drives"), &form);
    SettingsControls::picker(form, tr("Keep thumbnails on this computer for photos on"),
                             {{tr("Network drives (NAS)"), QStringLiteral("network")},
                              {tr("Every drive"), QStringLiteral("all")},
                              {tr("No drives"), QStringLiteral("off")}},
                             policyKey, QStringLiteral("network"), QStringLiteral("thumbCache"));
    m_offer = SettingsControls::toggle(form, tr("Offer to build them when a network folder opens"),
                                       QStringLiteral("thumbOfferOn"), true);
    SettingsControls::Items limits;
    // Loops over qint64, so the stored values have the type of the default below, and 10 is among
    // the choices offered.
    for (qint64 gigabytes : {2, 5, 10, 20, 50, 100})
        limits.append({tr("%1 GB (about %2 photos)").arg(gigabytes).arg(photos(gigabytes)), gigabytes});
    SettingsControls::picker(form, tr("Size limit"), limits, QStringLiteral("thumbCacheLimitGB"), qint64(10));
    form->addRow(SettingsControls::caption(
        tr("A thumbnail from a network drive takes about 0.2 seconds to read; one kept here shows instantly. Each is "
           "about 35 KB. Past the limit, the least recently seen go first. Build Thumbnails is also in the "
           "Navigator's right-click menu.")));
    return section;
}

QWidget *CachingPage::keptSection()
{
    QFormLayout *form = nullptr;
    QGroupBox *section = SettingsControls::section(tr("What's kept"), &form);
    for (const Row &each : folders())
        form->addRow(row(each));
    // Relies on the rows having been added already: itemAt(0) of an empty form is null.
    SettingMark::anchor(form->itemAt(0)->widget(), QStringLiteral("kept"));

    auto *line = new QHBoxLayout;
    line->addWidget(SettingsControls::caption(tr("All in your %1 folder.").arg(shownSupportFolder())), 1);
    auto *show = new QPushButton(tr("Show in File Manager"));
    show->setAccessibleName(show->text());
    connect(show, &QPushButton::clicked, this, [show] { UnopenedNotice::tell(show, FileManager::showItems({AppPaths::support()})); });
    line->addWidget(show);
    form->addRow(line);
    return section;
}

QWidget *CachingPage::tidyingSection()
{
    QFormLayout *form = nullptr;
    QGroupBox *section = SettingsControls::section(tr("Tidying"), &form);
    SettingsControls::picker(form, tr("Clear what hasn't been used for"),
                             {{tr("3 months"), qint64(91)},
                              {tr("6 months"), qint64(183)},
                              {tr("1 year"), qint64(365)},
                              {tr("Never clear"), qint64(0)}},
                             QStringLiteral("cacheKeepDays"), qint64(183), QStringLiteral("tidy"));
    form->addRow(SettingsControls::caption(
        tr("Checked once a day. Stacks and safety copies for folders that no longer exist go too; anything on a drive "
           "that isn't plugged in is kept.")));
    return section;
}

QWidget *CachingPage::row(const Row &row)
{
    auto *widget = new QWidget;
    widget->setAccessibleName(row.title);
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    auto *words = new QVBoxLayout;
    words->setSpacing(1);
    auto *title = new QLabel(row.title);
    title->setAccessibleName(row.title);
    words->addWidget(title);
    words->addWidget(SettingsControls::caption(row.detail));
    line->addLayout(words, 1);

    auto *size = new QLabel;
    size->setForegroundRole(QPalette::PlaceholderText);
    // Digits of equal width, so sizes of a column line up.
    size->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    line->addWidget(size);
    // Registered by title, because showSizes() looks up both the label and the button for each row
    // and uses them without a null check.
    m_sizeLabels.insert(row.title, size);

    auto *clear = new QPushButton(tr("Clear…"));
    clear->setAccessibleName(tr("Clear %1…").arg(row.title));
    // Captures the title by value, so the handler doesn't depend on the row reference after this
    // method returns.
    connect(clear, &QPushButton::clicked, this, [this, title = row.title] { askClear(title); });
    line->addWidget(clear);
    m_clearButtons.insert(row.title, clear);
    return widget;
}

ThumbCache::Totals CachingPage::size(const QString &folder)
{
    namespace fs = std::filesystem;
    ThumbCache::Totals totals;
    std::error_code error;
    // The error code overload doesn't throw: a folder that doesn't exist sets the error, the loop
    // is skipped and the totals stay 0. An error while moving on ends the walk with what was
    // counted so far.
    fs::recursive_directory_iterator walk(folder.toStdString(), fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code unreadable;
        // is_regular_file() follows links, so a link to a file would pass without the second test
        // and add the size of something kept elsewhere.
        if (!walk->is_regular_file(unreadable) || walk->is_symlink(unreadable))
            continue;
        const std::uintmax_t bytes = walk->file_size(unreadable);
        totals.files += 1;
        // A file whose size can't be read still counts as a file but adds no bytes; file_size()
        // returns the largest possible value on failure, which must not reach the sum.
        totals.bytes += unreadable ? 0 : qint64(bytes);
    }
    return totals;
}

QString CachingPage::photos(qint64 gigabytes)
{
    // Computed in 64 bits and multiplied before dividing: 100 GB is 107,374,182,400 bytes, far
    // beyond a 32-bit int.
    return SizeText::compact(gigabytes * (qint64(1) << 30) / ThumbCache::bytesPerPhoto);
}

void CachingPage::measure()
{
    // Each run takes the next number, and only the latest may publish. If a folder is cleared
    // while run 1 is still reading, run 2 starts and the totals of run 1, partly from before the
    // clearing, are dropped. The old sizes stay on show until then.
    const int number = ++m_measuring;
    QPointer<CachingPage> page(this);
    QThreadPool::globalInstance()->start(
        [page, number, support = AppPaths::support()] {
            QMap<QString, ThumbCache::Totals> sizes;
            for (const Row &each : folders())
                sizes.insert(each.title, size(support + QLatin1Char('/') + each.folder));
            MainThread::post([page, number, sizes] {
                // Checked on the main thread, where the page lives and is destroyed; the worker
                // only carries the pointer along. A page closed in the meantime reads as null
                // here.
                if (!page || number != page->m_measuring)
                    return;
                page->m_sizes = sizes;
                page->showSizes();
                emit page->measured();
            });
        },
        QThread::LowPriority);
}

void CachingPage::clear(const QString &title)
{
    const auto found = std::find_if(folders().cbegin(), folders().cend(), [&](const Row &r) { return r.title == title; });
    if (found == folders().cend())
        return;
    // The thumbnails are cleared through their cache class; the other folders are removed whole,
    // the folder itself included, which size() then reports as 0.
    if (found->title == thumbnailsRow)
        ThumbCache::clear();
    else
        QDir(AppPaths::support() + QLatin1Char('/') + found->folder).removeRecursively();
    measure();
}

void CachingPage::askClear(const QString &title)
{
    const Alert alert{tr("Clear %1?").arg(title.toLower()), clearMessage(title), {tr("Clear"), Alert::cancel}};
    // Button 0 is "Clear"; any other answer leaves the folder alone, and without an alert callback
    // nothing is cleared.
    if (m_runAlert && m_runAlert(alert) == 0)
        clear(title);
}

void CachingPage::showSizes()
{
    for (const Row &each : folders()) {
        const auto measuredSize = m_sizes.constFind(each.title);
        const bool known = measuredSize != m_sizes.cend();
        QLabel *label = m_sizeLabels.value(each.title);
        label->setText(known ? SizeText::bytes(measuredSize->bytes) : QStringLiteral("…"));
        label->setAccessibleName(tr("%1 size: %2").arg(each.title, label->text()));
        // An unmeasured row and an empty one both keep the button disabled. The test of known
        // comes first because the iterator mustn't be read when the title wasn't found.
        m_clearButtons.value(each.title)->setEnabled(known && measuredSize->bytes > 0);
    }
}

void CachingPage::showOfferEnabled()
{
    // The offer makes no sense when no drive's thumbnails are kept, so it follows the policy and
    // is refreshed whenever that key changes.
    m_offer->setEnabled(ThumbCache::policy() != ThumbCache::Policy::Off);
}
