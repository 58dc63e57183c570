#include "Korvelo/ProjectSheet/WeddingProjectView.h"

#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/Common/Controls/FolderRow.h"
#include "Korvelo/Common/Controls/FoldingSection.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/Common/Windows/SheetKeys.h"
#include "Korvelo/ProjectSheet/ProjectSections.h"
#include "Korvelo/ProjectSheet/ReplyDropArea.h"
#include "KorveloCore/Ingest/Cards/VolumeNames.h"
#include "KorveloCore/Projects/WeddingList.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString arrow = QStringLiteral(" \u203A ");

QString foldersCaption(const WeddingSeasonForm::Example &example)
{
    const QString &first = WeddingSeasonForm::exampleFirst;
    return QStringLiteral("Folders: RAWS \u203A ") + example.folder + QStringLiteral(" \u203A Card 1 - ") + first
        + QStringLiteral(" \u203A the card's own folders (DCIM\u2026), then Card 2 - ") + first
        + QStringLiteral(", Card 3 - ") + WeddingSeasonForm::exampleSecond
        + QStringLiteral("\u2026 (a folder per card, named for whose camera it was) and FINALS \u203A ")
        + example.folder
        + QStringLiteral(". A multi-day wedding has Day 1, Day 2\u2026 inside. Photos go to the shoot on the date "
                         "they were taken (before 6am counts as the night before). In Lightroom: a set per shoot, ")
        + example.set + QStringLiteral(", with 1st Pass, Final Pass, Slideshow and Highlights/Promo.");
}

QString checksText(const QStringList &checks)
{
    QStringList lines{QStringLiteral("<b>To check, from the reply:</b>")};
    for (const QString &check : checks)
        lines.append(QStringLiteral("\u2022 ") + check.toHtmlEscaped());
    return lines.join(QStringLiteral("<br>"));
}

} // namespace

using FormLabels::button;
using FormLabels::caption;
using FormLabels::label;
using FormLabels::orange;
using FormLabels::secondary;

WeddingProjectView::WeddingProjectView(const std::optional<Project> &editing, std::function<void()> close,
                                       std::function<void(const Project &)> created, Clock now, QWidget *parent)
    : QWidget(parent)
    , m_form(editing ? WeddingSeasonForm::editingProject(*editing) : WeddingSeasonForm::fresh(now()))
    , m_close(std::move(close))
    , m_created(std::move(created))
    , m_now(std::move(now))
{
    chooseFolder = [this](const QString &message) { return FolderPanel::choose(window(), message); };
    // An alert after the sheet closed belongs to its opener's window.
    alertRunner = [this](const Alert &alert) { return alert.runModal(m_owner); };
    setAccessibleName(editing ? QStringLiteral("Edit Wedding Project") : QStringLiteral("New Wedding Project"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    auto *sections = new QWidget;
    auto *column = new QVBoxLayout(sections);
    column->addWidget(buildFillIn());
    column->addWidget(buildName());
    column->addWidget(buildShoots());
    if (editing) {
        column->addWidget(buildWhereItIs());
    } else {
        column->addWidget(buildRoot());
        column->addWidget(buildBackup());
    }
    column->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Season form"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(sections);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(scroll, 1);
    stack->addWidget(divider);
    stack->addWidget(buildButtonBar());
    rebuildShoots();
}

WeddingProjectView::~WeddingProjectView() = default;

QWidget *WeddingProjectView::buildFillIn()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *copyStep = label(QStringLiteral("Step 1"), content);
    copyStep->setText(QStringLiteral("1. Copy the prompt into ") + ProjectSections::assistants
                      + QStringLiteral(", with your bookings: a CRM export, a calendar, a spreadsheet or your notes."));
    m_copyPrompt = button(QStringLiteral("Copy Prompt"), content);
    connect(m_copyPrompt, &QPushButton::clicked, this, [this] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(WeddingList::prompt());
        m_copyPrompt->setText(QStringLiteral("Copied"));
    });
    QLabel *replyStep = label(QStringLiteral("Step 2"), content);
    replyStep->setText(QStringLiteral(
        "2. Bring the reply back: drop weddings.korvelo here, or copy the reply and press Paste Reply."));
    auto *drop = new ReplyDropArea(content);
    connect(drop, &ReplyDropArea::textArrived, this, &WeddingProjectView::read);
    m_problem = orange(caption(QStringLiteral("Reply problem"), content));
    column->addWidget(copyStep);
    column->addWidget(m_copyPrompt, 0, Qt::AlignLeft);
    column->addWidget(replyStep);
    column->addWidget(drop);
    column->addWidget(m_problem);
    m_fillIn = new FoldingSection(content, this);
    m_fillIn->setTitle(QStringLiteral("Fill In from ") + ProjectSections::assistants);
    m_fillIn->setSummary(QStringLiteral("From your CRM, calendar or notes: every line can be changed below."));
    m_fillIn->setOpen(false);
    return m_fillIn;
}

QWidget *WeddingProjectView::buildName()
{
    auto *box = new QGroupBox(this);
    box->setAccessibleName(QStringLiteral("Season"));
    auto *column = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    QLabel *title = label(QStringLiteral("Season label"), box);
    title->setText(QStringLiteral("Season"));
    title->setWordWrap(false);
    m_name = new QLineEdit(m_form.name, box);
    m_name->setAccessibleName(QStringLiteral("Season"));
    m_name->setPlaceholderText(QStringLiteral("Weddings 2027"));
    m_name->setEnabled(!(m_form.editing && m_form.editing->ingested));
    title->setBuddy(m_name);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_form.name = text;
        refresh();
    });
    row->addWidget(title);
    row->addWidget(m_name, 1);
    m_foldersCaption = secondary(caption(QStringLiteral("Folder layout"), box));
    column->addLayout(row);
    column->addWidget(m_foldersCaption);
    return box;
}

QWidget *WeddingProjectView::buildShoots()
{
    m_shootsSection = ProjectSections::section(QString(), QStringLiteral("Shoots"), this);
    auto *column = new QVBoxLayout(m_shootsSection);
    m_shootRows = new QWidget(m_shootsSection);
    m_shootRowsLayout = new QVBoxLayout(m_shootRows);
    m_shootRowsLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton *add = button(QStringLiteral("Add Shoot"), m_shootsSection);
    connect(add, &QPushButton::clicked, this, [this] {
        m_form.addShoot(m_now());
        rebuildShoots();
    });
    m_checks = orange(caption(QStringLiteral("To check"), m_shootsSection));
    m_checks->setTextFormat(Qt::RichText);
    m_sameNames = orange(caption(QStringLiteral("Shared folders"), m_shootsSection));
    column->addWidget(m_shootRows);
    column->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(m_checks);
    column->addWidget(m_sameNames);
    return m_shootsSection;
}

QWidget *WeddingProjectView::buildRoot()
{
    const ProjectSections::Root root = ProjectSections::root([this] {
        if (const std::optional<QString> chosen = askForFolder(QStringLiteral("Where do your projects live?"))) {
            m_form.root = chosen;
            refresh();
        }
    }, this);
    m_rootRow = root.row;
    m_rootCreates = root.creates;
    return root.box;
}

QWidget *WeddingProjectView::buildBackup()
{
    const ProjectSections::Backup backup = ProjectSections::backup(QStringLiteral("photo"), [this] {
        if (const std::optional<QString> chosen = askForFolder(QStringLiteral("Where do backups go?"))) {
            m_form.backupRoot = chosen;
            refresh();
        }
    }, this);
    m_backupOn = backup.on;
    m_backupOn->setChecked(m_form.backupOn);
    connect(m_backupOn, &QCheckBox::toggled, this, [this](bool on) {
        m_form.backupOn = on;
        refresh();
    });
    m_backupRow = backup.row;
    m_sameDrive = backup.sameDrive;
    m_oneCopy = backup.oneCopy;
    return backup.box;
}

QWidget *WeddingProjectView::buildWhereItIs()
{
    return ProjectSections::whereItIs(*m_form.editing, this);
}

QWidget *WeddingProjectView::buildButtonBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    m_error = orange(label(QStringLiteral("Error"), bar));
    m_cancel = button(Alert::cancel, bar);
    const bool editing = m_form.editing.has_value();
    m_action = button(editing ? QStringLiteral("Save") : QStringLiteral("Create Project"), bar);
    m_action->setDefault(true);
    row->addWidget(m_error, 1);
    row->addWidget(m_cancel);
    row->addWidget(m_action);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_close(); });
    connect(m_action, &QPushButton::clicked, this, [this, editing] { editing ? save() : create(); });
    return bar;
}

void WeddingProjectView::refresh()
{
    m_problem->setVisible(m_form.problem.has_value());
    m_problem->setText(m_form.problem.value_or(QString()));
    m_foldersCaption->setText(foldersCaption(m_form.example()));
    m_shootsSection->setTitle(QStringLiteral("Shoots (%1)").arg(m_form.shoots.size()));
    m_checks->setVisible(!m_form.checks.isEmpty());
    m_checks->setText(checksText(m_form.checks));
    const std::optional<QString> shared = m_form.sameNames();
    m_sameNames->setVisible(shared.has_value());
    m_sameNames->setText(shared.value_or(QString()));
    if (!m_form.editing) {
        m_rootRow->setFolder(m_form.root);
        m_rootCreates->setVisible(m_form.root.has_value());
        if (m_form.root)
            m_rootCreates->setText(QStringLiteral("Creates ") + placeText(*m_form.root) + arrow + m_form.folderName());
        m_backupRow->setFolder(m_form.backupRoot);
        m_backupRow->setVisible(m_form.backupOn);
        m_sameDrive->setVisible(m_form.backupOn && m_form.root && m_form.backupRoot
                                && VolumeNames::shared().name(*m_form.root)
                                       == VolumeNames::shared().name(*m_form.backupRoot));
        m_oneCopy->setVisible(!m_form.backupOn);
    }
    m_error->setVisible(m_form.error.has_value());
    m_error->setText(m_form.error.value_or(QString()));
    GreyedReason::enable(*m_action, m_form.whyNotReady());
}

void WeddingProjectView::read(const QString &text)
{
    m_form.read(text);
    m_name->setText(m_form.name);
    rebuildShoots();
}

void WeddingProjectView::keyPressEvent(QKeyEvent *event)
{
    if (!SheetKeys::answer(event, m_cancel, m_action))
        QWidget::keyPressEvent(event);
}

std::optional<QString> WeddingProjectView::askForFolder(const QString &message)
{
    return chooseFolder(message);
}
