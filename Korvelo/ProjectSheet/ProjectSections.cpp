#include "Korvelo/ProjectSheet/ProjectSections.h"

#include "Korvelo/Common/Controls/FolderRow.h"
#include "Korvelo/Common/Controls/FormLabels.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace ProjectSections {

using FormLabels::caption;
using FormLabels::orange;
using FormLabels::secondary;

QGroupBox *section(const QString &title, const QString &accessibleName, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setAccessibleName(accessibleName);
    return box;
}

QGroupBox *whereItIs(const Project &project, QWidget *parent)
{
    QGroupBox *box = section(QStringLiteral("Where it is"), QStringLiteral("Where it is"), parent);
    auto *column = new QVBoxLayout(box);
    QLabel *folder = secondary(caption(QStringLiteral("Project folder"), box));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setText(project.folder);
    QLabel *backup = secondary(caption(QStringLiteral("Backup"), box));
    backup->setText(project.backupPath ? QStringLiteral("Backed up to ") + *project.backupPath : QStringLiteral("No backup"));
    column->addWidget(folder);
    column->addWidget(backup);
    return box;
}

Root root(const std::function<void()> &choose, QWidget *parent)
{
    QGroupBox *box = section(QStringLiteral("Where projects live"), QStringLiteral("Where projects live"), parent);
    auto *column = new QVBoxLayout(box);
    Root made{box, new FolderRow(QStringLiteral("Folder"), choose, box), secondary(caption(QStringLiteral("Creates"), box))};
    column->addWidget(made.row);
    column->addWidget(made.creates);
    return made;
}

Backup backup(const QString &what, const std::function<void()> &choose, QWidget *parent)
{
    QGroupBox *box = section(QStringLiteral("Backup"), QStringLiteral("Backup"), parent);
    auto *column = new QVBoxLayout(box);
    Backup made{box, new QCheckBox(QStringLiteral("Back up every %1 as it's copied").arg(what), box),
                new FolderRow(QStringLiteral("Backup folder"), choose, box),
                orange(caption(QStringLiteral("Same drive"), box)), orange(caption(QStringLiteral("One copy"), box))};
    made.on->setAccessibleName(made.on->text());
    made.sameDrive->setText(QStringLiteral("That's the same drive as the RAWs: if the drive fails, both copies go."));
    made.oneCopy->setText(QStringLiteral("Only one copy of each %1 will exist.").arg(what));
    column->addWidget(made.on);
    column->addWidget(made.row);
    column->addWidget(made.sameDrive);
    column->addWidget(made.oneCopy);
    return made;
}

} // namespace ProjectSections
