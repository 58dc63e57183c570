#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The file choosers of the metadata panels: Qt's own dialogs, modal to the panel's window
// only, so the contact sheet stays usable behind it. The callback runs when the user
// confirms, never on cancel.
namespace TextFileDialogs {

// Asks for text files to read: one, or with `several` any number. `nameFilters` replaces
// the text files' filter; "All files" always follows.
void open(QWidget *parent, const QString &title, bool several,
          std::function<void(const QStringList &paths)> chosen, const QStringList &nameFilters = {});

// Asks for one existing file of the types `nameFilters` name ("Photos (*.jpg *.tif)").
void openOne(QWidget *parent, const QString &title, const QStringList &nameFilters,
             std::function<void(const QString &path)> chosen);

// Asks where to write, proposing `proposedName`; any file type.
void save(QWidget *parent, const QString &title, const QString &proposedName,
          std::function<void(const QString &path)> chosen);

// The text of a chosen file; none when it can't be read or isn't UTF-8.
std::optional<QString> utf8Text(const QString &path);

} // namespace TextFileDialogs
