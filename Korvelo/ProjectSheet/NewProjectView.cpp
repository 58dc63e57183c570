#include "Korvelo/ProjectSheet/NewProjectView.h"

#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/Common/Controls/FolderRow.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/FoldingSection.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOnWheels.h"
#include "Korvelo/ProjectSheet/BriefImportSection.h"
#include "Korvelo/ProjectSheet/DeliveryTree.h"
#include "Korvelo/ProjectSheet/NewProjectPrompts.h"
#include "Korvelo/ProjectSheet/ProjectSections.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

using FormLabels::button;
using FormLabels::caption;
using FormLabels::label;
using FormLabels::orange;
using FormLabels::secondary;

namespace {

QString newProjectTitle(const NewProjectForm &form)
{
    return form.editing ? QStringLiteral("Edit Project") : QStringLiteral("New Project");
}

} // namespace

NewProjectView *NewProjectView::present(NewProjectForm form, QSize size, QWidget *window)
{
    NewProjectView *view = nullptr;
    const QString title = newProjectTitle(form);
    Sheet::present(window, title, size, false, [&](Sheet::Close close) {
        view = new NewProjectView(std::move(form), {}, std::move(close));
        return view;
    });
    return view;
}

NewProjectView::NewProjectView(NewProjectForm form, Opening opening, Sheet::Close close)
    : m_form(std::move(form))
    , m_opening(opening)
    , m_close(close ? std::move(close) : Sheet::Close([] {}))
{
    chooseFolder = [this](const QString &message) { return FolderPanel::choose(this, message); };
    // An alert after the sheet closed belongs to its opener's window.
    alertRunner = [this](const Alert &alert) { return alert.runModal(isVisible() ? this : window()->parentWidget()); };
    if (const std::optional<Project> &edited = m_form.editing) {
        m_form.name = edited->name;
        m_form.firstDay = edited->firstDay;
        m_form.days = edited->days;
        m_form.dateTouched = true;
        m_form.delivery = edited->deliveryCollections.value_or(QStringList()).join(u'\n');
    }
    setAccessibleName(newProjectTitle(m_form));

    auto *sections = new QWidget;
    auto *column = new QVBoxLayout(sections);
    const bool isNew = !m_form.editing;
    if (isNew)
        column->addWidget(buildBrief());
    column->addWidget(buildBasics());
    // Where the project and its backups go come first, seen before anything is scrolled:
    // a user may start from here without reading further.
    if (isNew) {
        column->addWidget(buildRoot());
        column->addWidget(buildBackup());
    }
    if (isNew && !m_form.video)
        column->addWidget(buildFolders());
    column->addWidget(buildDelivery());
    if (!isNew)
        column->addWidget(buildWhereItIs());
    if (isNew && !m_form.video && m_form.catalogUnavailable)
        column->addWidget(buildCatalogue());
    column->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(sections);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    auto *sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    sheet->addWidget(scroll, 1);
    sheet->addWidget(divider);
    sheet->addWidget(buildButtonBar());

    connectInputs();
    showInputs();
    refresh();
}

NewProjectView::~NewProjectView() = default;

QWidget *NewProjectView::buildBrief()
{
    m_brief = new BriefImportSection(m_form.video ? NewProjectPrompts::video() : NewProjectPrompts::event(), this);
    connect(m_brief, &BriefImportSection::replyRead, this, &NewProjectView::applyReply);
    connect(m_brief, &BriefImportSection::ticked, this, [this](const QString &key, bool ticked) {
        if (ticked)
            m_form.confirmed.insert(key);
        else
            m_form.confirmed.remove(key);
        refresh();
    });
    return m_brief;
}

QWidget *NewProjectView::buildBasics()
{
    auto *box = new QGroupBox(this);
    box->setAccessibleName(QStringLiteral("Basics"));
    auto *rows = new QFormLayout(box);
    m_foldersCaption = secondary(caption(QStringLiteral("Folder layout"), box));
    rows->addRow(m_foldersCaption);
    m_firstDay = new QDateEdit(box);
    m_firstDay->setCalendarPopup(true);
    m_firstDay->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    m_firstDay->setAccessibleName(QStringLiteral("First day"));
    rows->addRow(QStringLiteral("First day"), m_firstDay);
    m_days = new QSpinBox(box);
    m_days->setRange(1, 14);
    m_days->setAccessibleName(QStringLiteral("How many days"));
    rows->addRow(QStringLiteral("How many days: "), m_days);
    m_name = new QLineEdit(box);
    m_name->setPlaceholderText(QStringLiteral("Enter your project name here"));
    m_name->setAccessibleName(QStringLiteral("Project name"));
    rows->addRow(QStringLiteral("Project name"), m_name);
    m_nameHint = orange(caption(QStringLiteral("Name hint"), box));
    m_nameHint->setText(QStringLiteral("Type the project's name above, e.g. Spring Leaders Summit, to create it."));
    rows->addRow(m_nameHint);
    if (!m_form.editing) {
        m_dateRow = new QWidget(box);
        auto *dateRow = new QHBoxLayout(m_dateRow);
        dateRow->setContentsMargins(0, 0, 0, 0);
        m_addDate = new QCheckBox(QStringLiteral("Add the date to the folder name"), m_dateRow);
        m_addDate->setAccessibleName(m_addDate->text());
        m_dateStyle = new QComboBox(m_dateRow);
        m_dateStyle->setAccessibleName(QStringLiteral("Date style"));
        m_dateStyle->setToolTip(QStringLiteral("Year first (2026-07-25) keeps folders in date order in File Manager."));
        m_dateStyle->addItem(QString(), QStringLiteral("dmy"));
        m_dateStyle->addItem(QString(), QStringLiteral("iso"));
        dateRow->addWidget(m_addDate);
        dateRow->addWidget(m_dateStyle);
        dateRow->addStretch();
        rows->addRow(m_dateRow);
    }
    m_projectLine = label(QStringLiteral("Project"), box);
    m_folderLine = label(QStringLiteral("Folder"), box);
    QFont medium = m_folderLine->font();
    medium.setWeight(QFont::Medium);
    m_folderLine->setFont(medium);
    m_datedWarning = orange(label(QStringLiteral("Date in name"), box));
    m_datedWarning->setText(QStringLiteral("The name already has a date in it, so the folder would show it twice. "
                                           "Untick \"Add the date to the folder name\", or take the date out of the name."));
    rows->addRow(m_projectLine);
    rows->addRow(m_folderLine);
    rows->addRow(m_datedWarning);
    return box;
}

QWidget *NewProjectView::buildFolders()
{
    const QString title = QStringLiteral("Folders");
    m_folders = ProjectSections::section(title, title, this);
    auto *row = new QHBoxLayout(m_folders);
    row->setSpacing(10);
    row->addWidget(new FolderOnWheels(20, m_folders));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_planTitle = label(QStringLiteral("Folder plan"), m_folders);
    QFont medium = m_planTitle->font();
    medium.setWeight(QFont::Medium);
    m_planTitle->setFont(medium);
    m_planSummary = secondary(caption(QStringLiteral("Folder plan summary"), m_folders));
    texts->addWidget(m_planTitle);
    texts->addWidget(m_planSummary);
    row->addLayout(texts, 1);
    m_usualFolders = button(QStringLiteral("Use the Usual Folders"), m_folders);
    m_organise = button(QString(), m_folders);
    m_organise->setToolTip(QStringLiteral("The Folder Organiser: Guide Me, or Build My Own (Beta)"));
    row->addWidget(m_usualFolders);
    row->addWidget(m_organise);
    connect(m_usualFolders, &QPushButton::clicked, this, [this] { setFolderPlan(std::nullopt); });
    connect(m_organise, &QPushButton::clicked, this, [this] {
        if (openOrganiser)
            openOrganiser();
    });
    return m_folders;
}

QWidget *NewProjectView::buildDelivery()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const bool sorting = m_form.video;
    const QString title = sorting ? QStringLiteral("Sorting Folders") : QStringLiteral("Lightroom Collections");
    if (sorting) {
        m_deliveryText = new QPlainTextEdit(content);
        m_deliveryText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_deliveryText->setMinimumHeight(140);
        m_deliveryText->setAccessibleName(title);
        column->addWidget(m_deliveryText);
    } else {
        m_deliveryTree = new DeliveryTree(content);
        column->addWidget(m_deliveryTree);
    }
    m_deliveryCaption = secondary(caption(QStringLiteral("Delivery caption"), content));
    column->addWidget(m_deliveryCaption);
    m_delivery = new FoldingSection(content, this);
    m_delivery->setTitle(title);
    if (sorting) {
        m_deliveryCaption->setText(QStringLiteral(
            "One folder per line. A line \"Day 2\" starts that day's folders. They're numbered in this order and made "
            "in Video \u203A Sorting when the project is created, empty, for you to sort clips into."));
        return m_delivery;
    }
    const bool makesFolders = !m_form.editing || m_form.editing->rawsAndFinals.value_or(false);
    m_deliveryCaption->setText(
        QStringLiteral("Made in the event's catalogue the next time it's open in Lightroom")
        + (makesFolders ? QStringLiteral(", and as folders in FINALS \u203A Event Finals. ")
                        : QStringLiteral(". No folders are made. "))
        + (m_form.editing ? QStringLiteral("Changes follow: new ones are added, empty ones you take off go. Ones with "
                                           "photos or files in stay.")
                          : QString()));
    return m_delivery;
}

QWidget *NewProjectView::buildWhereItIs()
{
    return ProjectSections::whereItIs(*m_form.editing, this);
}

QWidget *NewProjectView::buildRoot()
{
    const ProjectSections::Root root = ProjectSections::root([this] {
        if (const std::optional<QString> chosen = askForFolder(QStringLiteral("Where do your projects live?"))) {
            m_form.root = chosen;
            m_form.nudge.reset();
            refresh();
        }
    }, this);
    m_rootSection = root.box;
    m_rootRow = root.row;
    m_rootCreates = root.creates;
    return m_rootSection;
}

QWidget *NewProjectView::buildCatalogue()
{
    const QString title = QStringLiteral("Lightroom catalogue");
    QGroupBox *catalogue = ProjectSections::section(title, title, this);
    auto *column = new QVBoxLayout(catalogue);
    QLabel *reason = secondary(caption(QStringLiteral("Why no catalogue"), catalogue));
    reason->setText(*m_form.catalogUnavailable);
    column->addWidget(reason);
    return catalogue;
}

QWidget *NewProjectView::buildBackup()
{
    const ProjectSections::Backup backup =
        ProjectSections::backup(m_form.video ? QStringLiteral("clip") : QStringLiteral("photo"), [this] {
            if (const std::optional<QString> chosen = askForFolder(QStringLiteral("Where do backups go?"))) {
                m_form.backupRoot = chosen;
                refresh();
            }
        }, this);
    m_backupSection = backup.box;
    m_backupOn = backup.on;
    m_backupRow = backup.row;
    m_sameDrive = backup.sameDrive;
    m_oneCopy = backup.oneCopy;
    return m_backupSection;
}

QWidget *NewProjectView::buildButtonBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    m_error = orange(label(QStringLiteral("Error"), bar));
    m_cancel = button(Alert::cancel, bar);
    row->addWidget(m_error, 1);
    row->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_close(); });
    if (m_form.editing) {
        m_save = button(QStringLiteral("Save"), bar);
        m_save->setDefault(true);
        row->addWidget(m_save);
        connect(m_save, &QPushButton::clicked, this, &NewProjectView::save);
        return bar;
    }
    m_tickFirst = secondary(label(QStringLiteral("Tick first"), bar));
    m_tickFirst->setText(QStringLiteral("Tick each part filled in from the reply first"));
    m_nudge = orange(label(QStringLiteral("Nudge"), bar));
    m_create = button(QStringLiteral("Create Project"), bar);
    m_create->setDefault(true);
    row->addWidget(m_tickFirst);
    row->addWidget(m_nudge);
    row->addWidget(m_create);
    connect(m_create, &QPushButton::clicked, this, &NewProjectView::createAskingForWhatsMissing);
    return bar;
}

void NewProjectView::connectInputs()
{
    connect(m_firstDay, &QDateEdit::dateChanged, this, [this](QDate date) {
        m_form.firstDay = date.startOfDay().toUTC();
        m_form.dateTouched = true;
        refresh();
    });
    connect(m_days, &QSpinBox::valueChanged, this, [this](int days) {
        m_form.days = days;
        refresh();
    });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &name) {
        m_form.name = name;
        if (m_form.nudge == QStringLiteral("Type the project's name first"))
            m_form.nudge.reset();
        refresh();
    });
    if (m_deliveryText) {
        connect(m_deliveryText, &QPlainTextEdit::textChanged, this, [this] {
            m_form.delivery = m_deliveryText->toPlainText();
            refresh();
        });
    }
    if (m_deliveryTree) {
        connect(m_deliveryTree, &DeliveryTree::textEdited, this, [this](const QString &text) {
            m_form.delivery = text;
            refresh();
        });
    }
    connect(m_delivery, &FoldingSection::toggled, this, [this](bool open) { m_form.collectionsOpen = open; });
    if (m_addDate) {
        connect(m_addDate, &QCheckBox::toggled, this, [this](bool on) {
            m_form.addDate = on;
            refresh();
        });
        connect(m_dateStyle, &QComboBox::currentIndexChanged, this, [this] {
            m_form.dateStyle = m_dateStyle->currentData().toString();
            // The style is a standing choice: it holds for the next sheet even if this one
            // is cancelled.
            Defaults::standard().setValue(Project::dateStyleKey, m_form.dateStyle);
            refresh();
        });
    }
    if (m_backupOn) {
        connect(m_backupOn, &QCheckBox::toggled, this, [this](bool on) {
            m_form.backupOn = on;
            refresh();
        });
    }
}

void NewProjectView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opening.collectionsStartOpen) {
        m_form.collectionsOpen = true;
        m_delivery->setOpen(true);
    }
    if (m_form.editing)
        return;
    if (m_opening.briefOpen)
        m_brief->setOpen(true);
    QTimer::singleShot(300, m_name, [name = m_name] { name->setFocus(); });
    lookForShootDate();
}

void NewProjectView::lookForShootDate()
{
    // Reading the cards touches every drive, and a sleeping one can take seconds.
    QThreadPool::globalInstance()->start([self = QPointer<NewProjectView>(this)] {
        const std::optional<QDateTime> date = NewProjectForm::cardsShootDate();
        MainThread::post([self, date] {
            if (!self)
                return;
            if (date && !self->m_form.dateTouched) {
                self->m_form.firstDay = *date;
                self->showInputs();
                self->refresh();
            }
            emit self->cardsLooked();
        });
    });
}

std::optional<QString> NewProjectView::askForFolder(const QString &message)
{
    return chooseFolder ? chooseFolder(message) : std::nullopt;
}
