/*
 * Shows one card's state and turns clicks and typing into calls on the model. The constructor
 * builds three lines once, and show() then fills or hides their parts from the Card it is given.
 * show() keeps that card in m_card, and the button handlers and nameTyped() work from it, so they
 * do nothing before the first show(). The tick needs only m_url. Edits go straight to the model,
 * and the labels catch up at the next show().
 */
#include "Korvelo/IngestWindow/Video/VideoCardRow.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/IngestWindow/Video/VideoIngestTexts.h"
#include "KorveloCore/Projects/CameraOwners.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets the owner and result lines in from the first line, whose own margins are zero.
QHBoxLayout *indentedRow(QWidget *line)
{
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(34, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// The colour comes from a palette role rather than a fixed value, so it follows a change of the
// desktop's palette.
QLabel *secondary(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void setIcon(QLabel *label, const QString &name)
{
    label->setPixmap(QIcon::fromTheme(name).pixmap(16, 16));
    label->setAccessibleName(name);
}

} // namespace

VideoCardRow::VideoCardRow(VideoIngestModel &model, const QString &url, QWidget *parent)
    : QFrame(parent)
    , m_model(model)
    , m_url(url)
{
    setObjectName(QStringLiteral("videoCard"));
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(QFileInfo(url).fileName());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    // The three builders also create the widgets behind the member pointers, so they have to run
    // before show(), which uses those pointers unchecked. Adding a line to the layout makes this
    // row its parent, and the widgets are deleted with the row.
    column->addWidget(firstLine());
    column->addWidget(ownerLine());
    column->addWidget(resultLine());
}

QWidget *VideoCardRow::firstLine()
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const QString name = QFileInfo(m_url).fileName();
    m_tick = new QCheckBox;
    m_tick->setAccessibleName(QStringLiteral("Copy ") + name);
    // The box acts on its state, not on a click: a screen reader ticks a box without one.
    connect(m_tick, &QCheckBox::toggled, this, [this](bool ticked) { m_model.setSelected(m_url, ticked); });
    m_icon = new QLabel;
    m_name = new QLabel(name);
    QFont medium = m_name->font();
    medium.setWeight(QFont::Medium);
    m_name->setFont(medium);
    m_summary = secondary();
    m_progress = new QProgressBar;
    m_progress->setFixedWidth(160);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Progress of ") + name);
    m_done = new QLabel;
    m_eject = new QPushButton(QStringLiteral("Eject"));
    // The handler reads m_card at the time of the click, so it ejects the card as last shown, not
    // as it was when the button was made.
    connect(m_eject, &QPushButton::clicked, this, [this] {
        if (m_card)
            m_model.eject(*m_card);
    });
    for (QWidget *widget : std::initializer_list<QWidget *>{m_tick, m_icon, m_name, m_summary})
        row->addWidget(widget);
    row->addStretch();
    for (QWidget *widget : std::initializer_list<QWidget *>{m_progress, m_done, m_eject})
        row->addWidget(widget);
    return line;
}

QWidget *VideoCardRow::ownerLine()
{
    // Kept as a member so that showOwner() can hide the whole line, caption included, in one call.
    m_ownerLine = new QWidget;
    auto *row = indentedRow(m_ownerLine);
    m_nameField = new QLineEdit;
    m_nameField->setPlaceholderText(QStringLiteral("Name"));
    m_nameField->setFixedWidth(160);
    m_nameField->setAccessibleName(QStringLiteral("Videographer of ") + QFileInfo(m_url).fileName());
    // textEdited stays silent when showOwner() fills the field with setText(), so nameTyped()
    // stores only what the user typed.
    connect(m_nameField, &QLineEdit::textEdited, this, &VideoCardRow::nameTyped);
    m_plainOwner = new QLabel;
    m_roll = secondary();
    m_roll->setAccessibleName(QStringLiteral("Roll folder of ") + QFileInfo(m_url).fileName());
    row->addWidget(secondary(QStringLiteral("Videographer")));
    row->addWidget(m_nameField);
    row->addWidget(m_plainOwner);
    row->addWidget(m_roll, 1);
    return m_ownerLine;
}

QWidget *VideoCardRow::resultLine()
{
    m_resultLine = new QWidget;
    auto *row = indentedRow(m_resultLine);
    m_clockIcon = new QLabel;
    m_clock = new QLabel;
    m_clock->setAccessibleName(QStringLiteral("Roll of ") + QFileInfo(m_url).fileName());
    m_openReport = new QPushButton(QStringLiteral("Open Report"));
    connect(m_openReport, &QPushButton::clicked, this, [this] {
        // The result is checked again here because m_card is replaced at each show() and may have
        // none.
        if (m_card && m_card->result)
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_card->result->report));
    });
    m_reveal = new QPushButton(QStringLiteral("Show in File Manager"));
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        // The result's folder is relative to the primary destination, so both are needed: primary
        // "/Volumes/Work" and folder "Video/A001" give "/Volumes/Work/Video/A001".
        if (const auto primary = m_model.primary(); primary && m_card && m_card->result)
            UnopenedNotice::tell(this, FileManager::showItems({QDir(*primary).filePath(m_card->result->folder)}));
    });
    row->addWidget(m_clockIcon);
    row->addWidget(m_clock);
    row->addStretch();
    row->addWidget(m_openReport);
    row->addWidget(m_reveal);
    return m_resultLine;
}

void VideoCardRow::show(const VideoIngestModel::Card &card, const std::optional<QString> &folder)
{
    // Stored before anything is drawn, so the handlers and the widgets speak of the same card.
    m_card = card;
    const bool running = m_model.running();
    // Without the blocker, setChecked() would emit toggled and call setSelected() on the model
    // while the model is merely being shown. It covers m_tick alone and lasts to the end of this
    // method.
    const QSignalBlocker showingModel(m_tick);
    m_tick->setChecked(card.selected);
    m_tick->setEnabled(!running);
    setIcon(m_icon, card.isVolume ? QStringLiteral("media-flash") : QStringLiteral("folder"));
    // A card whose files have not been read yet has no clips to sum up, so it shows a reading note
    // instead.
    m_summary->setText(card.files ? VideoIngestTexts::cardSummary(card) : QString::fromUtf8("Reading\u2026"));
    showProgress(card);
    showOwner(card, folder);
    showResult(card);
}

void VideoCardRow::showProgress(const VideoIngestModel::Card &card)
{
    using State = SourceProgress::State;
    const std::optional<SourceProgress> &progress = card.progress;
    // Waiting counts as under way, so a selected card shows its bar before its first byte is
    // copied. With no progress at all, the bar, the verdict and the eject button are all hidden.
    const bool going = progress
                    && (progress->state == State::waiting || progress->state == State::copying
                        || progress->state == State::backingUp);
    m_progress->setVisible(going);
    // A total under 1024 bytes divides to 0, and a QProgressBar whose range is 0 to 0 shows a busy
    // animation, so the maximum is at least 1. A total of 64,000,000,000 bytes becomes 62,500,000,
    // which fits an int.
    if (going) {
        // The bar counts in kilobytes: an int holds no card's bytes.
        m_progress->setMaximum(int(std::max<qint64>(1, progress->bytesTotal / 1024)));
        // The bytes done are capped at the total, because QProgressBar ignores a value above its
        // maximum and the bar would stop moving.
        m_progress->setValue(int(std::min(progress->bytesDone, progress->bytesTotal) / 1024));
    }
    const bool done = progress && progress->state == State::done;
    const bool failed = progress && progress->state == State::failed;
    m_done->setVisible(done || failed);
    // Ejecting is offered only after the card is done, and only for a volume: a plain folder has
    // nothing to eject.
    m_eject->setVisible(done && card.isVolume);
    if (done) {
        // A card can finish with no files to copy; "Verified" would then claim a check of files
        // that were not there.
        m_done->setText(progress->filesTotal != 0 ? QStringLiteral("Verified") : QStringLiteral("Nothing new"));
        // Clears the list of failures that an earlier failed run may have left on the label.
        m_done->setToolTip(QString());
    } else if (failed) {
        m_done->setText(QStringLiteral("%1 failed").arg(progress->failures.size()));
        m_done->setToolTip(progress->failures.join(QLatin1Char('\n')));
    }
}

void VideoCardRow::showOwner(const VideoIngestModel::Card &card, const std::optional<QString> &folder)
{
    // The camera is asked for only once the files are read; without one the owner line is hidden
    // and its old contents are left alone.
    const std::optional<SourceFile> camera = card.files ? card.camera() : std::nullopt;
    m_ownerLine->setVisible(camera.has_value());
    if (!camera)
        return;
    // Names are stored by camera serial number. A camera with a serial gets the editable field,
    // and one without gets a fixed label, since a typed name would have no key to be stored under.
    const bool named = !camera->serial.isEmpty();
    m_nameField->setVisible(named);
    m_plainOwner->setVisible(!named);
    m_nameField->setEnabled(!m_model.running());
    // The field being typed in keeps its text and cursor: it is what the name is made of.
    if (named && !m_nameField->hasFocus())
        m_nameField->setText(CameraOwners::name(camera->serial).value_or(QString()));
    if (!named)
        m_plainOwner->setText(VideoIngestTexts::plainOwner(*camera));
    m_roll->setVisible(folder.has_value());
    m_roll->setText(folder ? VideoIngestTexts::rollLine(*folder) : QString());
}

void VideoCardRow::showResult(const VideoIngestModel::Card &card)
{
    m_resultLine->setVisible(card.result.has_value());
    // The hidden line keeps its old texts; they are written afresh before a later result is seen.
    if (!card.result)
        return;
    setIcon(m_clockIcon, card.result->clock ? QStringLiteral("emblem-ok-symbolic") : QStringLiteral("dialog-question-symbolic"));
    m_clock->setText(VideoIngestTexts::clockText(*card.result));
    // Without a primary destination the roll's full path cannot be formed, so the button goes away
    // rather than do nothing.
    m_reveal->setVisible(m_model.primary().has_value());
}

void VideoCardRow::nameTyped(const QString &name)
{
    // Typing can be handled only for a shown card with a serial number, the same condition under
    // which showOwner() offers the field.
    const std::optional<SourceFile> camera = m_card ? m_card->camera() : std::nullopt;
    if (!camera || camera->serial.isEmpty())
        return;
    // The name is stored before the model is told, so whatever the model works out in answer can
    // already find it.
    CameraOwners::set(camera->serial, name);
    m_model.noteOwnersChanged();
}
