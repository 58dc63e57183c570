#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/FolderOrganiser/Sheet/PasteBox.h"
#include "Korvelo/FolderOrganiser/Sheet/TopFolders.h"
#include "Korvelo/FolderOrganiser/Sheet/Tip.h"
#include "Korvelo/FolderOrganiser/Sheet/WordField.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The folder-adding buttons of the folders page: its name, what it holds, and whether its
// name opens for editing at once.
struct TopFolder
{
    const char *button;
    const char *name;
    const char *what;
    bool rename;
};

const TopFolder namedByYou{"A folder named by you", "New Folder", "your own folder", true};
const TopFolder exportsToSort{"Exports to sort", "Exports to sort", "the editor's JPEGs land here before sorting", false};
const TopFolder privateFolder{"Private", "Private", "photos that never go to the client", false};

} // namespace

QWidget *BuildView::organise()
{
    auto *body = new QWidget(m_page);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(4);
    addNamed(column, QStringLiteral("Put it all inside a parent folder"), QStringLiteral("raws"), &FO::Setup::parent);
    addNamed(column, QStringLiteral("A folder for finished photos"), QStringLiteral("finals"), &FO::Setup::finals);
    column->addSpacing(10);
    column->addWidget(heading(QStringLiteral("ADD A FOLDER AT THE TOP"), body));
    addTopFolders(column);
    if (m_pasting) {
        auto *box = new PasteBox(m_organiser, m_pasted, 90, body);
        connect(box, &PasteBox::closed, this, [this] {
            m_pasting = false;
            refresh();
        });
        column->addWidget(box);
    } else {
        addFolderButtons(column);
    }
    column->addSpacing(10);
    auto *tip = new Tip(QStringLiteral("Click any folder on the right"),
                        QStringLiteral("to rename it, take it out, or add your own folder inside it."), body);
    column->addWidget(tip);
    column->addStretch(1);
    return body;
}

// A switch of the answers and, while it is on, the folder's own word under it. A word
// typed and then switched off stays in the answers for when it comes back on.
void BuildView::addNamed(QVBoxLayout *column, const QString &title, const QString &key, bool FO::Setup::*field)
{
    QWidget *body = column->parentWidget();
    auto *toggle = FormLabels::named(new QCheckBox(title, body), title);
    toggle->setChecked(m_organiser.setup().*field);
    connect(toggle, &QCheckBox::toggled, this, [this, field](bool on) {
        FO::Setup setup = m_organiser.setup();
        setup.*field = on;
        m_organiser.setSetup(setup);
    });
    column->addWidget(toggle);
    if (!(m_organiser.setup().*field))
        return;
    auto *called = new QHBoxLayout;
    called->setContentsMargins(20, 0, 0, 0);
    called->addWidget(note(QStringLiteral("Called"), body));
    called->addWidget(new WordField(m_organiser, key, title + QStringLiteral(": called"), body), 1);
    column->addLayout(called);
}

void BuildView::addTopFolders(QVBoxLayout *column)
{
    QWidget *body = column->parentWidget();
    const QList<FO::Setup::Extra> extras = m_organiser.setup().extras;
    if (extras.isEmpty())
        column->addWidget(note(QStringLiteral("None. Most jobs don't need any."), body));
    for (const FO::Setup::Extra &extra : extras) {
        auto *line = FormLabels::label(QStringLiteral("Top folder"), body);
        line->setTextFormat(Qt::PlainText);
        line->setText(QStringLiteral("\u00B7 ") + extra.name);
        column->addWidget(line);
    }
}

void BuildView::addFolderButtons(QVBoxLayout *column)
{
    QWidget *body = column->parentWidget();
    auto link = [column, body](const QString &text) {
        auto *button = FormLabels::button(text, body);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left"));
        column->addWidget(button);
        return button;
    };
    auto adds = [this](const TopFolder &folder) {
        return [this, folder] {
            TopFolders::add(m_organiser, QString::fromUtf8(folder.name), QString::fromUtf8(folder.what), true,
                            folder.rename);
        };
    };
    connect(link(QString::fromUtf8(namedByYou.button)), &QPushButton::clicked, this, adds(namedByYou));
    connect(link(QStringLiteral("The client's own folders\u2026")), &QPushButton::clicked, this, [this] {
        m_pasting = true;
        refresh();
    });
    connect(link(QString::fromUtf8(exportsToSort.button)), &QPushButton::clicked, this, adds(exportsToSort));
    connect(link(QString::fromUtf8(privateFolder.button)), &QPushButton::clicked, this, adds(privateFolder));
}
