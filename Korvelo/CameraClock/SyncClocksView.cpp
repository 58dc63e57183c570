/*
 * Shows a ClockSyncModel and hands the cameras to be fixed to the caller. The constructor builds a
 * row for each camera and keeps pointers to the labels that change; from then on refresh()
 * rewrites them, the progress and the Fix button from the model's present state, without tracking
 * what changed. The model's changed signal drives refresh(), put off to the event loop while the
 * search runs. Rows and cameras are matched by index, which holds because the model's list keeps
 * its length and order. Cancel and Fix both stop the search and close the sheet.
 */
#include "Korvelo/CameraClock/SyncClocksView.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Below this a camera is right for any sorting; a fix would only rewrite its files.
constexpr double smallestFix = 0.01;
// Up to this the offset shows as right, in green.
constexpr double rightWithin = 0.05;

// With `caption` the text is also set at 85 percent of its size, so 13 points become 11.05.
QLabel *secondary(const QString &text, bool caption, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SystemColors::secondaryLabel());
    label->setPalette(palette);
    if (caption) {
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        label->setFont(small);
    }
    return label;
}

void colour(QLabel &label, const QColor &colour)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

// Adds an "s" for every count but 1: "1 clock photo", "0 clock photos". It suits only words with a
// regular plural.
QString plural(qint64 count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// Lays out labels made by the caller. Adding them to the layouts makes them children of the row,
// which then destroys them, while the caller keeps its pointers to go on setting their texts.
QWidget *cameraRow(const ClockSyncModel::Camera &camera, QLabel *photos, QLabel *offset, QLabel *source, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("cameraRow"));
    // The selector names this frame, so the labels inside it don't each get the background and
    // rounded corners too.
    row->setStyleSheet(QStringLiteral("#cameraRow { background: rgba(128, 128, 128, 31); border-radius: 6px; }"));
    row->setAccessibleName(camera.label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *label = new QLabel(camera.label, row);
    QFont medium = label->font();
    medium.setWeight(QFont::Medium);
    label->setFont(medium);
    names->addWidget(label);
    names->addWidget(photos);
    layout->addLayout(names);
    layout->addStretch();
    auto *status = new QVBoxLayout;
    status->setSpacing(2);
    offset->setAlignment(Qt::AlignRight);
    source->setAlignment(Qt::AlignRight);
    status->addWidget(offset);
    status->addWidget(source);
    layout->addLayout(status);
    return row;
}

} // namespace

SyncClocksView::SyncClocksView(ClockSyncModel *model, std::function<void()> close, Apply apply, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_close(std::move(close))
    , m_apply(std::move(apply))
    , m_progress(new QProgressBar(this))
    , m_looked(secondary({}, true, this))
    , m_fix(new QPushButton(this))
{
    model->setParent(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *headline = new QLabel(QStringLiteral("Sync Camera Clocks"), this);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    column->addWidget(headline);
    QLabel *explanation = secondary(
        QStringLiteral("Finds each camera's photo of the Camera Clock and puts all its photos' times right, so the "
                       "cameras sort together. The time goes in the sidecar; the RAWs aren't changed."),
        false, this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(6);
    for (const ClockSyncModel::Camera &camera : model->cameras()) {
        Row row{camera.label,
                secondary(GroupedNumber::text(camera.photos.size()) + QStringLiteral(" photos"), true, this),
                new QLabel(this), secondary({}, true, this)};
        rows->addWidget(cameraRow(camera, row.photos, row.offset, row.source, this));
        m_rows.append(row);
    }
    column->addLayout(rows);
    m_progress->setAccessibleName(QStringLiteral("Looked at"));
    column->addWidget(m_progress);
    column->addWidget(m_looked);
    column->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // A plain QWidget, unlike a QDialog, doesn't close on Escape by itself, so the button takes
    // the key.
    cancel->setShortcut(QKeySequence::Cancel);
    cancel->setAccessibleName(cancel->text());
    buttons->addWidget(cancel);
    m_fix->setDefault(true);
    m_fix->setAutoDefault(true);
    buttons->addWidget(m_fix);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] {
        m_model->cancel();
        m_close();
    });
    connect(m_fix, &QPushButton::clicked, this, [this] {
        // The cameras fixable at this moment; the search's remaining photos are skipped.
        const QList<ClockSyncModel::Camera> cameras = fixable();
        // `cameras` is a copy, so neither cancelling nor closing changes what is applied. The
        // close callback has to leave this view alive until the handler ends, since m_apply is
        // read from it afterwards.
        m_model->cancel();
        m_close();
        m_apply(cameras);
    });
    // A sheet of tens of thousands of photos reports as many results: the rows follow once
    // per turn of the event loop, not once per photo.
    m_refresh.setSingleShot(true);
    // Starting a timer that is already running begins it again, so many signals in one turn end in
    // a single refresh().
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &SyncClocksView::refresh);
    connect(model, &ClockSyncModel::changed, this, [this] {
        if (m_model->isSearching())
            m_refresh.start();
        else
            refresh(); // the search's last word shows at once
    });
    // Fills the rows before the first signal. For a sheet with nothing to search this is also the
    // last call, as no signal will follow.
    refresh();
}

// Reads the texts back from the labels. Whether a source is given goes by its text and not by the
// label's visibility, which would also be false while the sheet itself is hidden.
QStringList SyncClocksView::rows() const
{
    QStringList shown;
    for (const Row &row : m_rows)
        shown.append(row.camera + QStringLiteral(", ") + row.photos->text() + QStringLiteral(": ") + row.offset->text()
                     + (row.source->text().isEmpty() ? QString() : QStringLiteral(" (") + row.source->text() + u')'));
    return shown;
}

QString SyncClocksView::fixTitle() const
{
    return m_fix->text();
}

// The limit is on the offset's size, so clocks ahead and behind count alike: -0.2 is in the list,
// 0.005 isn't, and a camera without an offset stays out. During the search it answers from the
// readings so far.
QList<ClockSyncModel::Camera> SyncClocksView::fixable() const
{
    QList<ClockSyncModel::Camera> cameras;
    for (const ClockSyncModel::Camera &camera : m_model->cameras())
        if (const std::optional<double> offset = camera.offset(); offset && std::abs(*offset) >= smallestFix)
            cameras.append(camera);
    return cameras;
}

void SyncClocksView::refresh()
{
    const QList<ClockSyncModel::Camera> &cameras = m_model->cameras();
    for (int i = 0; i < m_rows.size(); ++i) {
        const ClockSyncModel::Camera &camera = cameras[i];
        const Row &row = m_rows[i];
        if (const std::optional<double> offset = camera.offset()) {
            row.offset->setText(ClockSync::describe(*offset));
            // Green doesn't mean left alone: 0.03 s shows green yet counts for the Fix button,
            // 0.005 s is green and doesn't count, 0.2 s is orange and does.
            colour(*row.offset, std::abs(*offset) < rightWithin ? SystemColors::green() : SystemColors::orange());
            row.source->setText(QStringLiteral("from ") + plural(camera.readings.size(), QStringLiteral("clock photo")));
        } else {
            // A camera whose photos have all been reported gets its final answer even while others
            // are still being searched.
            const bool looking = m_model->isSearching() && camera.searched < camera.photos.size();
            row.offset->setText(looking ? QStringLiteral("Looking…") : QStringLiteral("No clock photo found"));
            colour(*row.offset, SystemColors::secondaryLabel());
            row.source->clear();
        }
        row.source->setVisible(camera.offset().has_value());
    }
    m_progress->setVisible(m_model->isSearching());
    m_looked->setVisible(m_model->isSearching());
    // With a maximum of 0 the bar would turn into a busy indicator.
    m_progress->setMaximum(std::max(m_model->total(), 1));
    m_progress->setValue(m_model->checked());
    m_looked->setText(QStringLiteral("Looked at ") + GroupedNumber::text(m_model->checked()) + QStringLiteral(" of ")
                      + GroupedNumber::text(m_model->total()) + QStringLiteral(" photos"));
    const qsizetype fixing = fixable().size();
    // Gives "Fix Times", "Fix 1 Camera" or "Fix 2 Cameras". The button can be used before the
    // search ends, as soon as one camera is found to be off.
    m_fix->setText(fixing == 0 ? QStringLiteral("Fix Times") : QStringLiteral("Fix ") + plural(fixing, QStringLiteral("Camera")));
    GreyedReason::enable(*m_fix, fixing > 0, m_model->isSearching() ? QStringLiteral("The cameras' clocks are still being compared.")
                                                                     : QStringLiteral("No camera's clock is off against the others."));
    m_fix->setAccessibleName(m_fix->text());
}
