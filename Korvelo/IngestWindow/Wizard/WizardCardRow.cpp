/*
 * Draws one card's tile from an IngestSource and the model's plans. The constructor builds the
 * widgets empty; show() must then be called to fill them and again at each change. It keeps a copy
 * of the source first, because the helpers it calls and the click handlers all read m_source. The
 * camera and off-date parts are rebuilt only when a key made from what they show has changed, so
 * frequent progress updates leave their controls alone. What the user sets goes to the model.
 */
#include "Korvelo/IngestWindow/Wizard/WizardCardRow.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Wizard/AllMineButton.h"
#include "Korvelo/IngestWindow/Cameras/CameraOwnerRow.h"
#include "Korvelo/IngestWindow/Wizard/CardRowText.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>

namespace {

using StatusKind = CardRowText::Status::Kind;
using IngestTones::Tone;

Tone statusTone(StatusKind kind)
{
    switch (kind) {
    case StatusKind::verified:
        return Tone::green;
    case StatusKind::failed:
        return Tone::red;
    case StatusKind::takenOut:
    case StatusKind::stopped:
        return Tone::orange;
    // Takes in the progress bar and whatever other kinds need no colour of their own.
    default:
        return Tone::secondary;
    }
}

// A line of the tile in `tone` (none: the text's own colour), in the caption size when
// `small`; wrapped onto as many lines as it needs, never cut.
QLabel *caption(const QWidget *owner, std::optional<Tone> tone, bool small = true)
{
    // The label gets no parent here, as `owner` only lends its font; the layout it is added to
    // adopts it.
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (small)
        label->setFont(PMFonts::caption(owner->font()));
    if (tone)
        label->setStyleSheet(IngestTones::style(*tone));
    return label;
}

// A style sheet set again re-polishes the label even when it is the same one, which a
// progress update many times a second can't afford.
void restyle(QLabel *label, const QString &style)
{
    if (label->styleSheet() != style)
        label->setStyleSheet(style);
}

void clearLayout(QWidget *holder)
{
    // Only direct child widgets are deleted, and their own children go with them. The holder's
    // layout is not a widget, so it survives and can be filled again.
    qDeleteAll(holder->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

QSet<QString> plannedSerials(const QList<SourcePlan> &plans)
{
    // Gathers the serials from the plans of all sources, not just this card's; a set, because a
    // camera's serial comes up once for each of its files.
    QSet<QString> serials;
    for (const SourcePlan &plan : plans)
        for (const PlannedCopy &copy : plan.copies)
            serials.insert(copy.source.serial);
    return serials;
}

} // namespace

WizardCardRow::WizardCardRow(IngestModel &model, QWidget *parent) : QFrame(parent), m_model(model)
{
    // The style sheet selects by this name, so the background stays on the tile and isn't repeated
    // on the widgets inside it.
    setObjectName(QStringLiteral("cardTile"));
    setStyleSheet(QStringLiteral("#cardTile { background: rgba(128,128,128,31); border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(topLine());
    m_cameras = new QWidget;
    // A layout made with a widget as its parent installs itself there, so it needs no variable and
    // is reached through layout() later.
    new QVBoxLayout(m_cameras);
    m_cameras->layout()->setContentsMargins(0, 0, 0, 0);
    m_offDates = new QWidget;
    new QVBoxLayout(m_offDates);
    m_offDates->layout()->setContentsMargins(0, 0, 0, 0);
    m_offDates->layout()->setSpacing(3);
    m_missing = caption(this, Tone::secondary);
    layout->addWidget(m_cameras);
    layout->addWidget(m_offDates);
    layout->addWidget(m_missing);
}

QWidget *WizardCardRow::topLine()
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_selected = new QCheckBox;
    m_selected->setAccessibleName(QStringLiteral("Copy this card"));
    // The box acts on its state, not on a click: a screen reader ticks a box without one.
    connect(m_selected, &QCheckBox::toggled, this, [this](bool on) { m_model.setSourceSelected(m_source.url, on); });
    m_icon = new QLabel;
    m_name = new ElidedLabel;
    m_name->setStyleSheet(QStringLiteral("font-weight: 600"));
    m_name->setAccessibleName(QStringLiteral("Card name"));
    m_counts = caption(this, Tone::secondary);
    m_counts->setAccessibleName(QStringLiteral("Card counts"));
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(m_name);
    names->addWidget(m_counts);
    m_destination = new ElidedLabel(Qt::ElideMiddle);
    m_destination->setStyleSheet(IngestTones::style(Tone::secondary));
    m_destination->setAccessibleName(QStringLiteral("Destination"));
    m_bar = new QProgressBar;
    m_bar->setFixedWidth(130);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("Card progress"));
    // Made without a tone because showStatus() colours it for each status.
    m_statusText = caption(this, std::nullopt, false);
    m_statusText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusText->setAccessibleName(QStringLiteral("Card status"));
    m_statusDetail = caption(this, Tone::orange);
    m_statusDetail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_eject = new QPushButton(QStringLiteral("Eject"));
    m_eject->setAccessibleName(QStringLiteral("Eject"));
    // The URL is read at the click and not when connecting, so it is that of the source shown
    // last.
    connect(m_eject, &QPushButton::clicked, this, [this] { emit ejectRequested(m_source.url); });
    auto *status = new QVBoxLayout;
    status->setSpacing(2);
    status->addWidget(m_bar, 0, Qt::AlignRight);
    // Their words keep to the right edge by their own alignment: a label placed by the
    // layout's alignment would not be given the height its wrapped lines need.
    status->addWidget(m_statusText);
    status->addWidget(m_statusDetail);
    status->addWidget(m_eject, 0, Qt::AlignRight);
    layout->addWidget(m_selected);
    layout->addWidget(m_icon);
    layout->addLayout(names, 1);
    layout->addWidget(m_destination, 1);
    layout->addLayout(status);
    return line;
}

void WizardCardRow::show(const IngestSource &source)
{
    // Must come first: the helpers below read m_source and take no source of their own.
    m_source = source;
    // Without the blocker setChecked() would emit toggled and write the model's own state back to
    // it as if the user had ticked the box. It lasts until the method ends.
    const QSignalBlocker showingModel(m_selected);
    m_selected->setChecked(source.selected);
    // Locked for the whole run, and for a card that has progress even when no run is under way.
    m_selected->setEnabled(!m_model.isRunning() && !source.progress);
    const QString symbol = source.isVolume ? QStringLiteral("media-flash") : QStringLiteral("folder");
    // The symbol's name is remembered on the label, so the theme is searched only when it changes
    // and not at each progress update. On the first call the property is unset, which counts as a
    // difference.
    if (m_icon->property("symbol") != symbol) {
        m_icon->setPixmap(QIcon::fromTheme(symbol, QIcon::fromTheme(QStringLiteral("drive-removable-media"))).pixmap(22, 22));
        m_icon->setProperty("symbol", symbol);
    }
    m_name->setFullText(source.name());
    m_counts->setText(CardRowText::counts(source, m_model.plans()));
    // Without a project no destination is worked out, and the label is hidden.
    const auto destination = m_model.project() ? CardRowText::destination(source, m_model.plans()) : std::nullopt;
    m_destination->setFullText(destination.value_or(QString()));
    m_destination->setVisible(destination.has_value());
    showStatus();
    showCameras();
    showOffDates();
    showMissing();
}

void WizardCardRow::showStatus()
{
    // This one status decides the bar, the text, its colour and the Eject button, so they can't
    // contradict each other.
    const CardRowText::Status status = CardRowText::status(m_source);
    m_bar->setVisible(status.kind == StatusKind::bar);
    if (status.kind == StatusKind::bar) {
        // A progress bar counts in int; a card of several gigabytes counts in kilobytes.
        const int scale = status.total > std::numeric_limits<int>::max() ? 1024 : 1;
        // Total and value are divided by the same scale, which keeps the proportion:
        // 64,000,000,000 is above int's 2,147,483,647, so the range becomes 0 to 62,500,000. A
        // total of 0 would give the range 0 to 0, which Qt shows as a busy bar.
        m_bar->setRange(0, int(status.total / scale));
        m_bar->setValue(int(status.value / scale));
    }
    const bool verified = status.kind == StatusKind::verified;
    // Only a verified volume can read "Ejected"; a plain folder never does.
    const QString ejected = verified && m_source.isVolume && m_source.ejected ? QStringLiteral("Ejected") : QString();
    m_statusText->setText(status.text);
    restyle(m_statusText, IngestTones::style(statusTone(status.kind)));
    m_statusText->setVisible(!status.text.isEmpty());
    // The line has room for one message, and a detail of the status goes before "Ejected".
    m_statusDetail->setText(status.detail.isEmpty() ? ejected : status.detail);
    restyle(m_statusDetail, IngestTones::style(ejected.isEmpty() ? Tone::orange : Tone::secondary));
    m_statusDetail->setVisible(!m_statusDetail->text().isEmpty());
    // The opposite condition to that of "Ejected", so the button and the word never stand for the
    // same card at once.
    m_eject->setVisible(verified && m_source.isVolume && !m_source.ejected);
}

void WizardCardRow::showCameras()
{
    // Stays empty until the card's files and info are both there. After that a camera is listed
    // only if its serial occurs in a planned copy, so one with nothing to copy asks for no owner.
    QList<CardInfo::Camera> shown;
    if (m_source.files && m_source.info) {
        const QSet<QString> planned = plannedSerials(m_model.plans());
        for (const CardInfo::Camera &camera : m_source.info->cameras)
            if (planned.contains(camera.serial))
                shown.append(camera);
    }
    const auto &project = m_model.project();
    const bool showLabel = project && project->photographerFirst == true && project->wedding != true;
    // The key is the label flag followed by the serials, such as "1", "A", "B" for two cameras
    // with labels. As the flag is always in it, the key is never empty, and the first call gets
    // past the comparison even for a card without cameras.
    QStringList keys{QString::number(showLabel)};
    for (const CardInfo::Camera &camera : shown)
        keys.append(camera.serial);
    // The existing rows stay, along with whatever the user is doing in them.
    if (keys == m_cameraKeys)
        return;
    m_cameraKeys = keys;
    clearLayout(m_cameras);
    QStringList serials;
    for (const CardInfo::Camera &camera : shown)
        serials.append(camera.serial);
    if (!shown.isEmpty()) {
        // Above the cameras, one by one below it: with many cameras the one press that
        // names them all would lie out of sight.
        // Made inside the tile: a button without a parent that shows itself is a window.
        auto *allMine = new AllMineButton(serials, [this] { m_model.replanSoon(); }, m_cameras);
        // A plain QLayout can't take an alignment with a widget, hence the cast, which holds
        // because the constructor gave m_cameras a QVBoxLayout. Without the alignment the button
        // would stretch across the tile.
        static_cast<QBoxLayout *>(m_cameras->layout())->addWidget(allMine, 0, Qt::AlignLeft);
    }
    for (const CardInfo::Camera &camera : shown)
        m_cameras->layout()->addWidget(new CameraOwnerRow(camera.model, camera.serial, showLabel, [this] { m_model.replanSoon(); }));
    m_cameras->setVisible(!shown.isEmpty());
}

void WizardCardRow::showOffDates()
{
    const auto &project = m_model.project();
    const auto days = m_model.offDates().constFind(m_source.url);
    // `days` may be the end iterator, so it is dereferenced only where `shown` is true.
    const bool shown = m_source.files && project && days != m_model.offDates().constEnd();
    // Spells out what the part displays: the project's dates, then for each day its key, count and
    // choice. A change in any of these rebuilds the lines; hidden, the key is empty.
    QString key = shown ? project->datesText() : QString();
    if (shown)
        for (const Replanning::OffDate &day : *days)
            key += u'|' + day.key + u':' + day.count.text() + u':'
                + IngestModel::toString(m_model.offDateChoice(day.key));
    m_offDates->setVisible(shown);
    if (key == m_offDateKey)
        return;
    m_offDateKey = key;
    clearLayout(m_offDates);
    // Leaves after the clearing, so lines of an earlier project or plan don't linger in the hidden
    // part.
    if (!shown)
        return;
    auto *heading = caption(this, Tone::orange);
    heading->setText(QStringLiteral("Not taken on ") + project->datesText() + u':');
    m_offDates->layout()->addWidget(heading);
    for (const Replanning::OffDate &day : *days) {
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        // Sets the days in from the heading above them.
        layout->setContentsMargins(22, 0, 0, 0);
        auto *text = caption(this, std::nullopt);
        text->setText(m_model.offDateText(day.key, day.count));
        auto *choice = new QComboBox;
        choice->setAccessibleName(QStringLiteral("Off-date photos"));
        for (const auto option : {IngestModel::OffDateChoice::leave, IngestModel::OffDateChoice::copy, IngestModel::OffDateChoice::copyOpen})
            choice->addItem(IngestModel::toString(option), int(option));
        // Found by the stored value and not by position, so the options can be reordered without
        // selecting the wrong one.
        choice->setCurrentIndex(choice->findData(int(m_model.offDateChoice(day.key))));
        // Copied for the handler, as `day` refers into the model's list, which may have been
        // replaced by the time the user chooses.
        const QString dayKey = day.key;
        // activated comes only from the user's choice, never from setCurrentIndex(), so building
        // the line doesn't write to the model.
        connect(choice, &QComboBox::activated, this, [this, choice, dayKey] {
            // The whole set is copied, one day changed and the set handed back, so the choices for
            // other days are kept.
            IngestModel::OffDateChoices choices = m_model.offDateChoices();
            choices[dayKey] = IngestModel::OffDateChoice(choice->currentData().toInt());
            m_model.setOffDateChoices(choices);
            m_model.replan();
        });
        layout->addWidget(text);
        layout->addStretch();
        layout->addWidget(choice);
        m_offDates->layout()->addWidget(line);
    }
}

void WizardCardRow::showMissing()
{
    // Counts as 0 until both the files and the info have been read, which hides the line.
    const int missing = m_source.files && m_source.info ? m_source.info->missing : 0;
    // Hidden once the run is finished, when a promise to copy them again would no longer fit.
    const bool shown = missing >= 1 && !m_model.isFinished();
    if (shown)
        m_missing->setText(GroupedNumber::text(missing)
                           + QStringLiteral(" were copied before but those copies can't be found (deleted, or the drive "
                                            "isn't connected), so they'll be copied again."));
    m_missing->setVisible(shown);
}

void WizardCardRow::contextMenuEvent(QContextMenuEvent *event)
{
    // A plain folder isn't a drive to hide, and a card with progress can't be hidden from here.
    if (!m_source.isVolume || m_source.progress)
        return;
    QMenu menu;
    // exec() keeps handling events while the menu is open, so show() may replace m_source
    // meanwhile; the copy makes sure the drive that was clicked is the one hidden.
    const IngestSource source = m_source;
    menu.addAction(QStringLiteral("Hide This Drive from Ingest"), this, [this, source] { m_model.hide(source); });
    menu.exec(event->globalPos());
}
