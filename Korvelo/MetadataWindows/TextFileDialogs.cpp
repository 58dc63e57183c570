/*
 * Shows file choosers without blocking and reads the text of a chosen file. open(), openOne() and
 * save() set up a dialog made by dialog() and pass it to whenAccepted(), which opens it and
 * returns at once. The callback runs later, so what it captures has to live until then. The dialog
 * deletes itself on closing and, as a child of `parent`, goes with it.
 */
#include "Korvelo/MetadataWindows/TextFileDialogs.h"

#include "Platform/Text/TextDecoding.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace TextFileDialogs {

namespace {

QFileDialog *dialog(QWidget *parent, const QString &title)
{
    auto *result = new QFileDialog(parent, title, QDir::homePath());
    result->setAttribute(Qt::WA_DeleteOnClose);
    result->setOption(QFileDialog::DontUseNativeDialog);
    result->setWindowModality(Qt::WindowModal);
    return result;
}

void whenAccepted(QFileDialog *dialog, std::function<void(const QStringList &)> chosen)
{
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        // The paths are read while the dialog still exists. finished() is emitted for a cancel
        // too, so the result has to be checked.
        const QStringList paths = dialog->selectedFiles();
        if (result == QDialog::Accepted && !paths.isEmpty())
            chosen(paths);
    });
    dialog->open();
}

} // namespace

void open(QWidget *parent, const QString &title, bool several, std::function<void(const QStringList &)> chosen,
          const QStringList &nameFilters)
{
    QFileDialog *chooser = dialog(parent, title);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QStringList filters = nameFilters.isEmpty() ? QStringList{QStringLiteral("Text files (*.txt *.text *.tsv *.tab *.csv)")} : nameFilters;
    filters.append(QStringLiteral("All files (*)"));
    chooser->setNameFilters(filters);
    whenAccepted(chooser, std::move(chosen));
}

void openOne(QWidget *parent, const QString &title, const QStringList &nameFilters,
             std::function<void(const QString &)> chosen)
{
    QFileDialog *chooser = dialog(parent, title);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setNameFilters(nameFilters);
    // whenAccepted() passes no empty list, so front() has an element.
    whenAccepted(chooser, [chosen = std::move(chosen)](const QStringList &paths) { chosen(paths.front()); });
}

void save(QWidget *parent, const QString &title, const QString &proposedName,
          std::function<void(const QString &)> chosen)
{
    QFileDialog *chooser = dialog(parent, title);
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that doesn't exist yet; for an existing one, Qt's dialog asks before
    // it is accepted.
    chooser->setFileMode(QFileDialog::AnyFile);
    chooser->selectFile(proposedName);
    whenAccepted(chooser, [chosen = std::move(chosen)](const QStringList &paths) { chosen(paths.front()); });
}

std::optional<QString> utf8Text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error, so only this check tells a partly read
    // file from a whole one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return TextDecoding::utf8(bytes);
}

} // namespace TextFileDialogs
