/*
 * Builds the copy choices from top to bottom and ties the controls both ways to the ingest model,
 * its options, its camera clocks or a program setting. User changes go out through toggled,
 * textEdited and clicked signals; change signals come back to one refresh function per part, which
 * sets the controls from the stored values. A box set to the state it already has emits nothing,
 * and that ends the circle. All parts must be built before connectModel() and refresh() run,
 * because the refresh functions use the widgets without null checks.
 */
#include "Korvelo/IngestWindow/Wizard/CopyStep.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/Sources/CardDoneNotice.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "Korvelo/IngestWindow/Shared/IngestVariablesMenu.h"
#include "Korvelo/IngestWindow/Shared/LinkButton.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

using IngestTones::Tone;
// Pixels from the leading edge, shared by the indented columns, the template caption and the
// search row so that they line up.
constexpr int indent = 20;
// The clock search looks at about 70 photos a second: 4,200 a minute.
constexpr int photosPerMinute = 70 * 60;

// A clock shot that can be trusted: the model leaves the camera's time alone otherwise.
bool hasOffset(const std::optional<double> &offset)
{
    // NaN and infinity count as no offset. clockState() and refreshClocks() both ask here, so the
    // words of a clock line and its colour agree.
    return offset && std::isfinite(*offset);
}

// The owner only lends its font: the label has no parent until a layout takes it in. Plain text
// keeps markup characters in camera or project names from being read as formatting.
QLabel *caption(QWidget *owner)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(PMFonts::caption(owner->font()));
    return label;
}

// The accessible name is set along with the text, so a screen reader does not announce an earlier
// caption.
void setCaption(QLabel *label, const QString &text, Tone tone)
{
    label->setText(text);
    label->setAccessibleName(text);
    label->setStyleSheet(IngestTones::style(tone));
}

QCheckBox *toggle(const QString &title)
{
    auto *box = new QCheckBox(title);
    box->setAccessibleName(title);
    return box;
}

// A column under a choice, set in from the leading edge.
QVBoxLayout *indented(QWidget *box)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(indent, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

} // namespace

CopyStep::CopyStep(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setAccessibleName(QStringLiteral("What to copy"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    buildCopyChoice(column);
    buildRename(column);
    buildTemplate(column);
    buildToggles(column);
    buildClocks(column);
    connectModel();
    refresh();
}

// The missing offset is ruled out first, which makes the later dereferences valid. A deviation of
// less than 0.05 either way counts as right: 0.04 and -0.04 give "clock right", while 0.05 is
// already described.
QString CopyStep::clockState(const std::optional<double> &offset)
{
    if (!hasOffset(offset))
        return QStringLiteral("no clock shot found");
    if (std::abs(*offset) < 0.05)
        return QStringLiteral("clock right");
    return QStringLiteral("clock ") + ClockSync::describe(*offset) + QStringLiteral(", put right");
}

QString CopyStep::searchTitle(int photos)
{
    // Rounds up to whole minutes: 4,200 photos give 8,399 / 4,200 = 1, one photo more gives 8,400
    // / 4,200 = 2. No photos would give 0, which is raised to 1.
    const int minutes = std::max(1, (photos + photosPerMinute - 1) / photosPerMinute);
    return QStringLiteral("Look through every photo (%1 photos, about %2 min)")
        .arg(GroupedNumber::text(photos))
        .arg(minutes);
}

QList<QLabel *> CopyStep::clockLines() const
{
    // The labels are read back from the widget tree instead of being listed in a member. This
    // relies on refreshClocks() deleting the old lines before it adds new ones, and on the box
    // having no other labels as direct children.
    return m_clockBox->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
}

void CopyStep::buildCopyChoice(QVBoxLayout *column)
{
    m_newOnly = new QRadioButton(QStringLiteral("New photos only (recommended)"));
    m_everything = new QRadioButton(QStringLiteral("Everything on the cards, again"));
    // Radio buttons with the same parent exclude each other, so this widget is what makes the two
    // a pair. As they flip together, the one connection on m_everything reports both choices.
    auto *choice = new QWidget;
    choice->setAccessibleName(QStringLiteral("Which photos to copy"));
    auto *choices = new QVBoxLayout(choice);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(2);
    for (QRadioButton *button : {m_newOnly, m_everything}) {
        button->setAccessibleName(button->text());
        choices->addWidget(button);
    }
    // On the state, not on clicks: a screen reader checks a choice without clicking it.
    connect(m_everything, &QRadioButton::toggled, this, [this](bool on) { m_model.setCopyAll(on); });
    m_copyCaption = caption(this);
    column->addWidget(choice);
    column->addWidget(m_copyCaption);
}

void CopyStep::buildRename(QVBoxLayout *column)
{
    m_rename = toggle(QStringLiteral("Rename the photos on the way in"));
    connect(m_rename, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setProjectRename);

    m_template = new QLineEdit;
    m_template->setPlaceholderText(QStringLiteral("{job_}_{original}"));
    m_template->setAccessibleName(QStringLiteral("Rename template"));
    m_template->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_template->setFixedWidth(260);
    // textEdited comes from typing only, so the setText() in refreshRename() is not written back
    // to the options.
    connect(m_template, &QLineEdit::textEdited, &m_model.options(), &IngestOptions::setProjectRenameTemplate);
    // Appended, not put at the caret: the setter runs as for typing, so the plan follows.
    m_variables = new IngestVariablesMenu(
        [this](const QString &token) {
            // The token is added to the stored template, not to the field: "{job_}_" and
            // "{original}" become "{job_}_{original}". The field follows through
            // projectRenameTemplateChanged and refreshRename().
            IngestOptions &options = m_model.options();
            options.setProjectRenameTemplate(options.projectRenameTemplate() + token);
        });
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(m_template, 0, Qt::AlignVCenter);
    row->addWidget(m_variables, 0, Qt::AlignVCenter);
    row->addStretch();

    // The field, the menu and the help share one box, so refreshRename() shows or hides them with
    // a single call.
    m_renameBox = new QWidget;
    QVBoxLayout *box = indented(m_renameBox);
    box->addLayout(row);
    m_renameHelp = caption(this);
    box->addWidget(m_renameHelp);
    column->addWidget(m_rename);
    column->addWidget(m_renameBox);
}

void CopyStep::buildTemplate(QVBoxLayout *column)
{
    m_applyTemplate = toggle(QStringLiteral("Apply this project's Metadata (IPTC) Template"));
    connect(m_applyTemplate, &QCheckBox::toggled, &m_model, &IngestModel::setProjectApplyTemplate);
    m_templateButton = LinkButton::make(QStringLiteral("Template…"));
    m_templateButton->setAccessibleName(QStringLiteral("Template…"));
    connect(m_templateButton, &QPushButton::clicked, this, &CopyStep::openTemplate);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(m_applyTemplate, 0, Qt::AlignVCenter);
    row->addWidget(m_templateButton, 0, Qt::AlignVCenter);
    row->addStretch();
    column->addLayout(row);

    m_templateHelp = caption(this);
    // This caption stands directly in the outer column, so its own left margin does what
    // indented() does elsewhere.
    m_templateHelp->setContentsMargins(indent, 0, 0, 0);
    column->addWidget(m_templateHelp);
}

void CopyStep::buildToggles(QVBoxLayout *column)
{
    m_open = toggle(QStringLiteral("Open the copied photos when done"));
    m_eject = toggle(QStringLiteral("Eject cards once they're verified"));
    m_cardDone = toggle(QStringLiteral("Show when each card is safe to remove"));
    m_stacks = toggle(QStringLiteral("Prepare stacks while copying"));
    m_clockSync = toggle(QStringLiteral("Cameras photographed the Camera Clock"));
    connect(m_open, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setOpenCopiedWhenDone);
    connect(m_eject, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setEjectWhenDone);
    // The notice is the program's setting, read as each card finishes; nothing in the
    // model announces it, so the step redraws itself.
    connect(m_cardDone, &QCheckBox::toggled, this, [this](bool on) {
        // Stored before the redraw, because refreshToggles() sets this box from
        // CardDoneNotice::on(). The box then already has that state, so the handler is not entered
        // again.
        Defaults::standard().setValue(CardDoneNotice::settingKey, on);
        refreshToggles();
    });
    connect(m_stacks, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setPrepareStacks);
    // This box is redrawn by refreshClocks(), not by refreshToggles(), since its state also
    // decides whether the clock lines are shown.
    connect(m_clockSync, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setClockSync);
    for (QCheckBox *box : {m_open, m_eject, m_cardDone, m_stacks, m_clockSync})
        column->addWidget(box);
}

void CopyStep::buildClocks(QVBoxLayout *column)
{
    m_clockBox = new QWidget;
    m_clockBox->setAccessibleName(QStringLiteral("Camera clocks"));
    m_clockLines = indented(m_clockBox);
    m_search = new QPushButton;
    m_search->setFont(PMFonts::caption(font()));
    connect(m_search, &QPushButton::clicked, this, [this] { m_model.clocks().find(true); });
    // The button gets a row of its own below m_clockBox: clock lines are added at the end of that
    // box's column and would otherwise land under the button.
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(indent, 0, 0, 0);
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    column->addWidget(m_clockBox);
    column->addLayout(searchRow);
}

// Each part redraws on its own signals only: a run reports its progress as a change of
// the sources, many times a second, and the clock lines read every planned file.
void CopyStep::connectModel()
{
    // Connects one refresh function to any number of signals of the model and of its options. The
    // list types accept signals without arguments only; one that carries a value needs its own
    // connect.
    const auto follow = [this](auto refresher, std::initializer_list<void (IngestModel::*)()> changes,
                               std::initializer_list<void (IngestOptions::*)()> optionChanges = {}) {
        for (auto changed : changes)
            connect(&m_model, changed, this, refresher);
        for (auto changed : optionChanges)
            connect(&m_model.options(), changed, this, refresher);
    };
    follow(&CopyStep::refreshChoice, {&IngestModel::copyAllChanged});
    // The only part that also follows the sources, so it runs at each progress report of a run and
    // has to stay cheap.
    follow(&CopyStep::refreshRename, {&IngestModel::projectChanged, &IngestModel::sourcesChanged},
           {&IngestOptions::projectRenameChanged, &IngestOptions::projectRenameTemplateChanged});
    follow(&CopyStep::refreshTemplate, {&IngestModel::projectApplyTemplateChanged, &IngestModel::projectChanged});
    follow(&CopyStep::refreshToggles, {},
           {&IngestOptions::openCopiedWhenDoneChanged, &IngestOptions::ejectWhenDoneChanged,
            &IngestOptions::prepareStacksChanged});
    follow(&CopyStep::refreshClocks,
           {&IngestModel::plansChanged, &IngestModel::runningChanged, &IngestModel::finishedChanged},
           {&IngestOptions::clockSyncChanged});
    // The clocks are a third class of sender, which the two lists of follow() cannot hold.
    for (auto changed : {&CameraClocks::offsetsChanged, &CameraClocks::searchChanged})
        connect(&m_model.clocks(), changed, this, &CopyStep::refreshClocks);
}

void CopyStep::openTemplate()
{
    // Without a project, or while no opener has been set, the click does nothing.
    if (m_model.project() && IngestModel::openProjectTemplate)
        IngestModel::openProjectTemplate(*m_model.project());
}

// Draws the first state at the end of the constructor, as the signals report later changes only.
// From then on each part is redrawn by itself.
void CopyStep::refresh()
{
    refreshChoice();
    refreshRename();
    refreshTemplate();
    refreshToggles();
    refreshClocks();
}

void CopyStep::refreshChoice()
{
    const bool copyAll = m_model.copyAll();
    // Qt ignores unchecking the chosen button of an exclusive pair. Going from new photos to
    // everything, this call therefore changes nothing and the next one flips both; going back,
    // this call flips both and the next has nothing left to do.
    m_newOnly->setChecked(!copyAll);
    m_everything->setChecked(copyAll);
    setCaption(m_copyCaption,
               copyAll ? QStringLiteral("Copies every photo, even ones already in a project. Names that are taken get -A, -B…")
                       : QStringLiteral("Skips photos you've ingested before, as long as that copy is still there."),
               Tone::secondary);
}

void CopyStep::refreshToggles()
{
    m_open->setChecked(m_model.options().openCopiedWhenDone());
    m_eject->setChecked(m_model.options().ejectWhenDone());
    m_cardDone->setChecked(CardDoneNotice::on());
    m_stacks->setChecked(m_model.options().prepareStacks());
}

void CopyStep::refreshRename()
{
    m_rename->setChecked(m_model.options().projectRename());
    m_renameBox->setVisible(m_model.options().projectRename());
    // Only when it differs, so the caret stays where the user is typing.
    if (m_template->text() != m_model.options().projectRenameTemplate())
        m_template->setText(m_model.options().projectRenameTemplate());
    // With no example to show the rename at work, the caption explains {original} as well as
    // {job_}.
    const std::optional<QString> example = m_model.projectRenameExample();
    setCaption(m_renameHelp,
               example ? QStringLiteral("e.g. ") + ShownText::visible(*example)
                       + QStringLiteral("  ·  {job_} is the project name with _ for spaces")
                       : QStringLiteral("{job_} is the project name with _ for spaces; {original} the camera's name"),
               Tone::secondary);
}

void CopyStep::refreshTemplate()
{
    const bool apply = m_model.projectApplyTemplate();
    m_applyTemplate->setChecked(apply);
    m_templateHelp->setVisible(apply);
    // The caption is hidden now, so its old text may stay and the summary is not worked out.
    if (!apply)
        return;
    // A ticked box with an empty template would add nothing, so that case is set in orange as a
    // hint to act.
    const std::optional<QString> summary = m_model.templateSummary();
    if (summary)
        setCaption(m_templateHelp, QStringLiteral("Adds ") + ShownText::visible(*summary) + QStringLiteral(" to every photo."),
                   Tone::secondary);
    else
        setCaption(m_templateHelp,
                   QStringLiteral("Nothing in this project's template yet: click Template… to fill it in."), Tone::orange);
}

// A handful of cameras at most: the lines are made afresh at each redraw.
void CopyStep::refreshClocks()
{
    const bool on = m_model.options().clockSync();
    m_clockSync->setChecked(on);
    // Deleted at once rather than later, so that clockLines() finds only the new labels after the
    // redraw. A deleted label also leaves its layout.
    qDeleteAll(clockLines());
    m_clockBox->setVisible(on);
    const CameraClocks &clocks = m_model.clocks();
    // A search is offered only while the correction is on, none is under way, and the run has
    // neither started nor finished. Otherwise the missing cameras are not even asked for, and the
    // empty list hides the button.
    const bool searchable = on && !clocks.search() && !m_model.isRunning() && !m_model.isFinished();
    const QList<CameraClocks::Missing> missing = searchable ? clocks.missing() : QList<CameraClocks::Missing>();
    m_search->setVisible(!missing.isEmpty());
    // With the correction off the box is left hidden and without lines, so clockLines() returns an
    // empty list.
    if (!on)
        return;
    for (const QString &key : clocks.cameras()) {
        const std::optional<double> offset = clocks.offsets().value(key);
        QLabel *line = caption(this);
        setCaption(line, ShownText::visible(clocks.cameraName(key)) + QStringLiteral(": ") + clockState(offset),
                   hasOffset(offset) ? Tone::secondary : Tone::orange);
        m_clockLines->addWidget(line);
    }
    // One search serves all cameras still missing a clock, so their photos are added up: 3,000 and
    // 1,500 make 4,500, "about 2 min". With none missing the title is written to a hidden button.
    int photos = 0;
    for (const CameraClocks::Missing &camera : missing)
        photos += camera.photos;
    m_search->setText(searchTitle(photos));
    m_search->setAccessibleName(m_search->text());
}
