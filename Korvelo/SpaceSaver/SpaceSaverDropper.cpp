/*
 * Runs the loop between the drop zone and a batch. Dropped, chosen and test items all meet in
 * take(), which scans folders, builds the JPEG list and its root, and puts a SpaceSaverView in
 * front of the zone page; showZone() removes that view again. m_view is null while the zone is
 * shown, and the zone page must stay at index 0 of the stack. The subfolder choice lives in the
 * settings, not in a member.
 */
#include "Korvelo/SpaceSaver/SpaceSaverDropper.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/SpaceSaver/SSBadge.h"
#include "Korvelo/SpaceSaver/SSStyle.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropZone.h"
#include "Korvelo/SpaceSaver/SpaceSaverModel.h"
#include "Korvelo/SpaceSaver/SpaceSaverView.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Text/TextOrder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

std::optional<QList<QUrl>> itemsFromDialog(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Folders or JPEGs to make smaller"));
    // The desktop's own dialogs choose files or folders, never both at once.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    const bool onWindow = parent && parent->isVisible();
    // Window-modal needs a visible window to block; without one the dialog blocks the whole
    // application.
    dialog.setWindowModality(onWindow ? Qt::WindowModal : Qt::ApplicationModal);
    if (onWindow) {
        parent->window()->raise();
        parent->window()->activateWindow();
    }
    // Choosing takes the folders selected too, which the dialog would otherwise open.
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] {
            // With nothing selected the button does nothing and the dialog stays open. The cast is
            // needed because QFileDialog makes done() protected; the call is virtual and still
            // reaches its version.
            if (!dialog.selectedFiles().isEmpty())
                static_cast<QDialog &>(dialog).done(QDialog::Accepted);
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedUrls();
}

bool searchesDeep()
{
    // Subfolders are searched until the user has stored another choice.
    return Defaults::standard().boolValue(SpaceSaverDropper::deepKey).value_or(true);
}

// The items of a test drop: file URLs, or none at all when anything else came.
QList<QUrl> droppedUrls(const QVariant &posted)
{
    QList<QUrl> urls;
    // An empty result goes through take() too and brings up the zone's notice.
    for (const QVariant &each : posted.toList()) {
        if (each.typeId() != QMetaType::QUrl)
            return {};
        urls.append(each.toUrl());
    }
    return urls;
}

} // namespace

SpaceSaverDropper::SpaceSaverDropper(Action changedOriginals, QWidget *parent)
    : QWidget(parent)
    , chooseItems(itemsFromDialog)
    , m_changedOriginals(std::move(changedOriginals))
    , m_pages(new QStackedWidget(this))
{
    setAccessibleName(QStringLiteral("Space Saver"));
    SSStyle::darken(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // Sets m_zone, m_chip and m_deep, so it comes before the observer below, which uses m_zone.
    m_pages->addWidget(zonePage());
    Notifications::center().observe(
        testDrop, this,
        [this](const Notification &posted) {
            // Only a drop zone on screen takes drops.
            if (!m_view && m_zone->isVisible())
                take(droppedUrls(posted.userInfo.value(QStringLiteral("urls"))));
        },
        Notifications::Delivery::MainThread);
}

QWidget *SpaceSaverDropper::zonePage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(new SSBadge(page));
    m_zone = new SpaceSaverDropZone(page);
    connect(m_zone, &SpaceSaverDropZone::clicked, this, &SpaceSaverDropper::choose);
    connect(m_zone, &SpaceSaverDropZone::dropped, this, &SpaceSaverDropper::take);
    column->addWidget(m_zone, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *lastTime = FormLabels::secondary(FormLabels::caption(QStringLiteral("Last time:"), page));
    lastTime->setText(lastTime->accessibleName());
    row->addWidget(lastTime);
    m_chip = FormLabels::caption(QStringLiteral("Last time"), page);
    m_chip->setWordWrap(false);
    m_chip->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid %1; border-radius: 7px; padding: 4px 9px; }").arg(SSStyle::line().name()));
    row->addWidget(m_chip);
    row->addStretch(1);
    m_deep = new QCheckBox(QStringLiteral("Include subfolders"), page);
    m_deep->setAccessibleName(m_deep->text());
    // Set before the connection, so that filling in the box does not write the setting.
    m_deep->setChecked(searchesDeep());
    connect(m_deep, &QCheckBox::toggled, this, [](bool deep) { Defaults::standard().setValue(deepKey, deep); });
    row->addWidget(m_deep);
    column->addLayout(row);
    return page;
}

void SpaceSaverDropper::showEvent(QShowEvent *event)
{
    // A run may have stored another limit since the window was last shown.
    m_chip->setText(lastChip());
    QWidget::showEvent(event);
}

QString SpaceSaverDropper::lastChip()
{
    const std::optional<QString> limit = Defaults::standard().stringValue(SpaceSaverModel::maxKey);
    // SpaceSaverModel::run() removes the key for Auto, so a missing key is the answer; a stored
    // limit appears as it was typed.
    return limit ? QStringLiteral("Max ") + *limit + QStringLiteral(" MB") : QStringLiteral("Auto");
}

void SpaceSaverDropper::choose()
{
    // None means cancelled and leaves the zone as it is.
    if (const std::optional<QList<QUrl>> chosen = chooseItems(this))
        take(*chosen);
}

void SpaceSaverDropper::take(const QList<QUrl> &urls)
{
    // Read once, so one batch treats its folders alike.
    const bool deep = searchesDeep();
    QStringList folders;
    QStringList files;
    QStringList jpegs;
    int others = 0;
    for (const QUrl &url : urls) {
        // Web links and the like are skipped and not counted among the others.
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) {
            folders.append(path);
            const SpaceSaver::Scan found = SpaceSaver::scan(path, deep);
            jpegs.append(found.jpegs);
            others += found.others;
        } else {
            // Also an item gone meanwhile: the run reports what became of it.
            files.append(path);
            if (SpaceSaver::isJPEG(path))
                jpegs.append(path);
            else
                ++others;
        }
    }
    // A photo dropped along with its folder is found twice.
    jpegs = SpaceSaver::eachOnce(jpegs);
    std::stable_sort(jpegs.begin(), jpegs.end(), TextOrder::less);
    // Also called when JPEGs were found, to take an earlier notice away.
    m_zone->setNothing(jpegs.isEmpty());
    if (jpegs.isEmpty())
        return;
    // One folder alone is the root itself. The folder /a/b with the file /a/c/1.jpg has the root
    // /a.
    const QString root = folders.size() == 1 && files.isEmpty() ? QDir::cleanPath(folders.first())
                                                                : SpaceSaverModel::rootOf(folders, files);
    m_view = new SpaceSaverView(std::make_shared<SpaceSaverModel>(jpegs, others, root), [this] { showZone(); },
                                m_changedOriginals, QStringLiteral("Drop More"));
    m_pages->addWidget(m_view);
    m_pages->setCurrentWidget(m_view);
}

void SpaceSaverDropper::showZone()
{
    if (!m_view)
        return;
    // Changing pages does not show the dropper itself again, so showEvent() would not refresh the
    // chip.
    m_chip->setText(lastChip());
    m_pages->setCurrentIndex(0);
    // Removing the view from the stack does not delete it.
    m_pages->removeWidget(m_view);
    // Its own button is still at work.
    std::exchange(m_view, nullptr)->deleteLater();
}
