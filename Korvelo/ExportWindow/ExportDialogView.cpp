/*
 * Builds the export form once and afterwards keeps it in step with the model. The constructor puts
 * together the presets column, the settings column and the footer, and their builders keep
 * pointers to the labels, buttons and preview wells that refresh() fills. An edit goes to the
 * model, whose changed() signal leads back to refresh(), which reads everything it shows from the
 * model again. go() is the way out through Export: it takes the job from the model, settles the
 * folder, then calls the close and run callbacks in that order.
 */
#include "Korvelo/ExportWindow/ExportDialogView.h"

#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/ExportWindow/ExportPhotoSections.h"
#include "Korvelo/ExportWindow/ExportRows.h"
#include "Korvelo/ExportWindow/ExportTexts.h"
#include "Korvelo/ExportWindow/JobControls.h"
#include "Korvelo/ExportWindow/PreviewWell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QFrame *divider(QFrame::Shape shape)
{
    auto *line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget *scrolled(QWidget *content)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(content);
    // The stretch takes up the spare height, so short content stays at the top of the page instead
    // of spreading over it.
    column->addStretch(1);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setWidget(page);
    return area;
}

} // namespace

// The controls are built from *m_model because the model argument has been moved from by then,
// which relies on m_model being declared before m_controls. The two refreshes come last: refresh()
// writes through pointers that start null and are set by presetsColumn(), settingsColumn() and
// footer().
ExportDialogView::ExportDialogView(std::shared_ptr<ExportDialogModel> model, Close close, Run run, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_close(std::move(close))
    , m_run(std::move(run))
    , m_chooseFolder(FolderPanel::choose)
    , m_controls(std::make_unique<JobControls>(*m_model))
{
    setAccessibleName(QStringLiteral("Export"));
    auto *main = new QHBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(presetsColumn());
    main->addWidget(divider(QFrame::VLine));
    main->addWidget(settingsColumn(), 1);
    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addLayout(main, 1);
    window->addWidget(divider(QFrame::HLine));
    window->addWidget(footer());
    connect(m_model.get(), &ExportDialogModel::changed, this, &ExportDialogView::refresh);
    m_controls->refresh();
    refresh();
}

// Defined here, where JobControls is a complete type: the header only declares that class, and the
// unique_ptr needs its full definition to delete it.
ExportDialogView::~ExportDialogView() = default;

void ExportDialogView::setChooseFolder(ChooseFolder choose)
{
    // Both users of the question get the new function: go() through the member, the photo sections
    // through their own. The copy has to come before the move, which leaves the argument without a
    // usable value.
    m_chooseFolder = choose;
    m_photoSections->chooseFolder = std::move(choose);
}

QWidget *ExportDialogView::settingsColumn()
{
    auto *settings = new QWidget;
    auto *layout = new QVBoxLayout(settings);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QStringList kinds;
    // The names are listed in the order of the enum values, with Kmz included as the last, so a
    // segment's index converts straight to a Kind and back.
    for (int i = 0; i <= int(ExportJob::Kind::Kmz); ++i)
        kinds.append(ExportJob::text(ExportJob::Kind(i)));
    QWidget *kind = m_controls->segmented(
        QStringLiteral("Export as"), kinds, 0, [](const ExportJob &j) { return int(j.kind); },
        [](ExportJob &j, int i) { j.kind = ExportJob::Kind(i); });
    auto *kindRow = new QHBoxLayout;
    kindRow->setContentsMargins(12, 12, 12, 12);
    kindRow->addWidget(FormLabels::secondary(new QLabel(QStringLiteral("Export as"))));
    kindRow->addWidget(kind);
    kindRow->addStretch(1);
    layout->addLayout(kindRow);
    layout->addWidget(divider(QFrame::HLine));

    m_photoSections = new ExportPhotoSections(*m_controls, watermarkPreview());
    // Pages must be added in the order of the Kind values, because the callback below uses
    // int(kind) as the page index: value 0 shows the first page, value 1 the gallery. A new kind
    // needs its page at the matching place.
    m_kinds = new QStackedWidget;
    m_kinds->addWidget(scrolled(ExportRows::column({previewBox(), m_photoSections}, 10)));
    m_kinds->addWidget(scrolled(ExportRows::column({previewBox(), gallerySections()}, 10)));
    m_kinds->addWidget(scrolled(textSection()));
    m_kinds->addWidget(scrolled(description(
        QStringLiteral("Every photo's file name, capture details, rating, colour class, tag and IPTC fields, in one XML file."))));
    m_kinds->addWidget(scrolled(description(QStringLiteral("A pin for each photo that has GPS, for Google Earth or Google Maps."))));
    m_controls->onChange([this](const ExportJob &j) { m_kinds->setCurrentIndex(int(j.kind)); });
    layout->addWidget(m_kinds, 1);
    return settings;
}

QWidget *ExportDialogView::description(const QString &text)
{
    // The first argument of label() serves as the accessible name, so the visible text is set
    // separately.
    QLabel *label = FormLabels::secondary(FormLabels::label(text, nullptr));
    label->setText(text);
    return label;
}

QWidget *ExportDialogView::footer()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_headline = FormLabels::label(QStringLiteral("What will happen"), bar);
    QFont medium = m_headline->font();
    medium.setWeight(QFont::Medium);
    m_headline->setFont(medium);
    m_blocker = FormLabels::orange(FormLabels::label(QStringLiteral("Why the export can't start"), bar));
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(m_headline);
    words->addWidget(m_blocker);
    row->addLayout(words, 1);
    QPushButton *cancel = FormLabels::button(QStringLiteral("Cancel"), bar);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    // Made without a text, since that depends on the kind and the number of photos; refresh() sets
    // it along with the accessible name.
    m_export = new QPushButton(bar);
    m_export->setDefault(true);
    m_export->setAutoDefault(true);
    connect(m_export, &QPushButton::clicked, this, &ExportDialogView::go);
    row->addWidget(cancel);
    row->addWidget(m_export);
    return bar;
}

void ExportDialogView::refresh()
{
    const ExportDialogModel &m = *m_model;
    const qsizetype photos = m.photos().size();
    m_headline->setText(ExportTexts::headline(m.job(), photos, m.whereText()));
    const std::optional<QString> blocker = m.blocker();
    // One optional drives three things: the reason's text, whether that line shows, and whether
    // Export can be pressed. With no blocker the line is emptied and hidden, and the button is
    // enabled.
    m_blocker->setText(blocker.value_or(QString()));
    m_blocker->setVisible(blocker.has_value());
    m_export->setText(ExportTexts::exportButton(m.job().kind, photos));
    m_export->setAccessibleName(m_export->text());
    m_export->setEnabled(!blocker);
    // There are several wells and texts because the photo and gallery pages each have their own
    // preview box and watermark preview. All are filled, including those on pages not showing, so
    // switching kind needs no new image.
    for (PreviewWell *well : std::as_const(m_wells))
        well->setImage(m.previewImage());
    for (QLabel *text : std::as_const(m_previewTexts))
        text->setText(m.previewText());
    for (QLabel *example : std::as_const(m_exampleNames))
        example->setText(m.exampleName());
    showPresets();
}

void ExportDialogView::go()
{
    // Checked again here because go() is public and can be called without the button, whose
    // disabled state would otherwise be the only guard.
    if (m_model->blocker())
        return;
    const ExportJob job = m_model->job();
    // Stored before the folder question, so the settings are remembered even when that question is
    // cancelled.
    ExportJob::setSaved(job);
    // Stays empty unless photos are exported with the Ask location; a gallery job, for example,
    // reaches run with no folder whatever its location says. Cancelling the question returns
    // early, leaving the window open and nothing started.
    std::optional<QString> folder;
    if (job.kind == ExportJob::Kind::Photos && job.location == ExportJob::Location::Ask) {
        folder = m_chooseFolder(window(), ExportTexts::folderQuestion(m_model->photos().size()));
        if (!folder)
            return;
    }
    m_close();
    m_run(job, folder);
}
