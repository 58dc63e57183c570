#include "Korvelo/FolderOrganiser/Sheet/EditView.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/FolderOrganiser/Sheet/OldPage.h"
#include "Korvelo/FolderOrganiser/Sheet/PasteBox.h"
#include "Korvelo/FolderOrganiser/Sheet/SelectsOptions.h"
#include "Korvelo/FolderOrganiser/Sheet/Tip.h"
#include "Korvelo/FolderOrganiser/Sheet/TopFolders.h"
#include "Korvelo/FolderOrganiser/Sheet/WordField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Kind = FO::Setup::Kind;
using BackupMode = FO::Setup::BackupMode;

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    semibold.setPointSizeF(semibold.pointSizeF() * 0.85);
    title->setFont(semibold);
    title->setEnabled(false); // the secondary colour
    return title;
}

QLabel *secondary(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setEnabled(false);
    return label;
}

QPushButton *namedButton(const QString &text, QWidget *parent)
{
    return FormLabels::named(new QPushButton(text, parent), text);
}

} // namespace

EditView::EditView(FO::Organiser &organiser, QWidget *parent)
    : QWidget(parent)
    , m_organiser(organiser)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_organiser, &FO::Organiser::setupChanged, this, [this] {
        if (!WordField::typingIn(m_page))
            refresh();
    });
    connect(&m_organiser, &FO::Organiser::modeChanged, this, [this] {
        // The paste box is this visit's: coming back finds it closed, holding the example.
        if (m_organiser.mode() != FO::Organiser::Mode::edit) {
            m_pasting = false;
            m_pasted = examplePaste();
        }
        refresh();
    });
    refresh();
}

QString EditView::examplePaste()
{
    return QStringList{"01 Arrival | Registration", "02 Stage | Sessions | Q&As", "03 Pre function area",
                       "06 Catering", "07 Other"}
        .join(QLatin1Char('\n'));
}

// The page is made afresh from the model; the old one goes once the click that changed
// the model has finished with it.
void EditView::refresh()
{
    if (m_organiser.mode() != FO::Organiser::Mode::edit)
        return;
    OldPage::retire(m_page);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_page = scroll;
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *back = namedButton(QStringLiteral("\u2039 Back to the Questions"), list);
    back->setAccessibleName(QStringLiteral("Back to the Questions"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] { m_organiser.setMode(FO::Organiser::Mode::guide); });
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addSpacing(10);
    column->addWidget(sectionTitle(QStringLiteral("FOLDERS"), list));
    addSwitches(column);
    addBackupRow(column);
    column->addSpacing(14);
    column->addWidget(sectionTitle(QStringLiteral("SELECTS"), list));
    column->addWidget(switchRow(QStringLiteral("A Selects folder"),
                                QStringLiteral("Copy to Selects (right-click a photo) puts your picks here"),
                                &FO::Setup::selects));
    if (m_organiser.setup().selects && m_organiser.setup().custom)
        column->addWidget(new SelectsOptions(m_organiser, list));
    column->addSpacing(14);
    column->addWidget(sectionTitle(QStringLiteral("EXTRA FOLDERS"), list));
    addExtras(column);
    addAddControl(column);
    if (m_organiser.setup().custom) {
        column->addSpacing(18);
        auto *tip = new Tip(QStringLiteral("Click any folder on the right"),
                            QStringLiteral("to rename it, take it out, or add your own folder inside it. Ingest and "
                                           "Copy to Selects will follow this tree."),
                            list);
        column->addWidget(tip);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    m_layout->addWidget(scroll);
    scroll->show(); // at once, not when the event loop gets round to it
}

void EditView::addSwitches(QVBoxLayout *column)
{
    const FO::Setup setup = m_organiser.setup();
    if (setup.dayCount() >= 2)
        column->addWidget(switchRow(QStringLiteral("A folder for each day"), {}, &FO::Setup::perDay));
    if (setup.kind != Kind::wedding && setup.team)
        column->addWidget(switchRow(QStringLiteral("A folder for each photographer"), {}, &FO::Setup::perPerson));
    column->addWidget(switchRow(QStringLiteral("Name cards by photographer"),
                                QStringLiteral("From each camera's serial number"), &FO::Setup::names));
    if (setup.kind != Kind::wedding)
        column->addWidget(switchRow(QStringLiteral("A folder for each camera"),
                                    QStringLiteral("Keeps two cameras' files apart"), &FO::Setup::perCamera));
    column->addWidget(switchRow(QStringLiteral("A Finished photos folder"),
                                QStringLiteral("FINALS: deliveries and live requests"), &FO::Setup::finals));
}

// A line of a title, its detail below it, and a switch writing one field of the answers.
QWidget *EditView::switchRow(const QString &title, const QString &detail, bool FO::Setup::*field)
{
    auto *row = new QWidget(m_page);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    auto *words = new QVBoxLayout;
    words->setSpacing(1);
    words->addWidget(new QLabel(title, row));
    if (!detail.isEmpty())
        words->addWidget(secondary(detail, row));
    line->addLayout(words, 1);
    auto *toggle = new QCheckBox(row);
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(detail);
    toggle->setChecked(m_organiser.setup().*field);
    connect(toggle, &QCheckBox::toggled, this, [this, field](bool on) {
        FO::Setup setup = m_organiser.setup();
        setup.*field = on;
        m_organiser.setSetup(setup);
    });
    line->addWidget(toggle);
    return row;
}

void EditView::addBackupRow(QVBoxLayout *column)
{
    auto *row = new QWidget(m_page);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 6, 0, 6);
    lines->setSpacing(4);
    auto *place = new ElidedLabel(Qt::ElideMiddle, row);
    place->setAccessibleName(QStringLiteral("Backup to"));
    place->setFullText(QStringLiteral("Backup to ") + m_organiser.backupPlace());
    lines->addWidget(place);
    auto *group = new QButtonGroup(row);
    const QList<std::pair<BackupMode, QString>> modes = {
        {BackupMode::after, QStringLiteral("After it's on the computer (fastest)")},
        {BackupMode::together, QStringLiteral("To both drives at once")},
        {BackupMode::none, QStringLiteral("No backup")}};
    for (const auto &[mode, label] : modes) {
        auto *choice = new QRadioButton(label, row);
        choice->setAccessibleName(label);
        choice->setChecked(m_organiser.setup().backupMode == mode);
        group->addButton(choice, int(mode));
        lines->addWidget(choice);
    }
    ButtonChoice::onChosen(group, this, [this](int mode) {
        FO::Setup setup = m_organiser.setup();
        setup.backupMode = BackupMode(mode);
        m_organiser.setSetup(setup);
    });
    column->addWidget(row);
}

void EditView::addExtras(QVBoxLayout *column)
{
    const FO::Setup setup = m_organiser.setup();
    if (setup.extras.isEmpty())
        column->addWidget(secondary(QStringLiteral("None. Most jobs don't need any."), m_page));
    for (const FO::Setup::Extra &extra : setup.extras) {
        auto *line = new QHBoxLayout;
        auto *name = new QLabel(extra.name, m_page);
        name->setTextFormat(Qt::PlainText);
        name->setAccessibleName(QStringLiteral("Extra folder"));
        line->addWidget(name, 1);
        if (setup.backupMode != BackupMode::none) {
            auto *backedUp = new QCheckBox(QStringLiteral("Backed up"), m_page);
            backedUp->setAccessibleName(QStringLiteral("Backed up"));
            backedUp->setAccessibleDescription(extra.name);
            backedUp->setChecked(extra.backup);
            connect(backedUp, &QCheckBox::toggled, this, [this, id = extra.id](bool on) {
                FO::Setup changed = m_organiser.setup();
                for (FO::Setup::Extra &each : changed.extras)
                    if (each.id == id)
                        each.backup = on;
                m_organiser.setSetup(changed);
            });
            line->addWidget(backedUp);
        }
        column->addLayout(line);
    }
}

void EditView::addAddControl(QVBoxLayout *column)
{
    column->addSpacing(6);
    if (m_pasting) {
        auto *box = new PasteBox(m_organiser, m_pasted, 120, m_page);
        connect(box, &PasteBox::closed, this, [this] {
            m_pasting = false;
            refresh();
        });
        column->addWidget(box);
        return;
    }
    auto *addFolder = namedButton(QStringLiteral("Add a Folder\u2026"), m_page);
    auto *menu = new QMenu(addFolder);
    menu->setAccessibleName(QStringLiteral("Add a Folder"));
    connect(menu->addAction(QStringLiteral("A Folder (named by you)")), &QAction::triggered, this,
            [this] { TopFolders::add(m_organiser, QStringLiteral("New Folder"), QStringLiteral("your own folder"), true, true); });
    connect(menu->addAction(QStringLiteral("The Client's Own Folders\u2026")), &QAction::triggered, this, [this] {
        m_pasting = true;
        refresh();
    });
    connect(menu->addAction(QStringLiteral("Exports to Sort")), &QAction::triggered, this, [this] {
        TopFolders::add(m_organiser, QStringLiteral("Exports to sort"),
                        QStringLiteral("the editor's JPEGs land here before sorting"), false, false);
    });
    connect(menu->addAction(QStringLiteral("Private")), &QAction::triggered, this,
            [this] {
                TopFolders::add(m_organiser, QStringLiteral("Private"), QStringLiteral("photos that never go to the client"),
                                true, false);
            });
    addFolder->setMenu(menu);
    column->addWidget(addFolder, 0, Qt::AlignLeft);
}
