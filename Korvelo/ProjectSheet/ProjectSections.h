#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QString>

#include <functional>

class FolderRow;
class QCheckBox;
class QGroupBox;
class QLabel;
class QWidget;

// The form sections every project window shows alike: where an edited project is, where
// projects live and where backups go. Each window wires the controls to its own form.
//
// Thread: main thread only.
namespace ProjectSections {

// The two chat assistants the fill-in sections name.
inline const QString assistants = QStringLiteral("ChatGPT or Claude");

QGroupBox *section(const QString &title, const QString &accessibleName, QWidget *parent);
// The edited project's folder and backup, selectable.
QGroupBox *whereItIs(const Project &project, QWidget *parent);

struct Root
{
    QGroupBox *box;
    FolderRow *row;
    QLabel *creates;
};
// "Where projects live": the folder row (its button runs `choose`) and what it creates.
Root root(const std::function<void()> &choose, QWidget *parent);

struct Backup
{
    QGroupBox *box;
    QCheckBox *on;
    FolderRow *row;
    QLabel *sameDrive;
    QLabel *oneCopy;
};
// "Backup": the switch, the folder row and the two warnings; `what` is "photo" or "clip".
Backup backup(const QString &what, const std::function<void()> &choose, QWidget *parent);

} // namespace ProjectSections
