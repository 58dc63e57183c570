/*
 * Small helpers for the self-tests that share no state: they print the progress text, list a
 * project's files, build a request model and format a list of strings.
 */
#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/PreviewWindow/PreviewProgress.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>

void Autotest::bar(const QString &label)
{
    print(label + QStringLiteral(": ") + main.preview()->progress()->text());
}

QString Autotest::tree(const Project &project)
{
    const QDir root(project.folder);
    QStringList paths;
    QDirIterator entries(project.folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = root.relativeFilePath(entries.next());
        // The project's own files at its top are hidden; hidden files deeper down are the
        // photographer's and are listed.
        if (!path.startsWith(QLatin1Char('.')))
            paths.append(path);
    }
    // QDirIterator promises no order, so sorting keeps the listing the same from run to run.
    std::sort(paths.begin(), paths.end());
    QStringList lines;
    // "A/b.jpg" becomes an indented "A › b.jpg".
    for (const QString &path : std::as_const(paths))
        lines.append(QStringLiteral("    ") + QString(path).replace(QLatin1Char('/'), QStringLiteral(" \u203A ")));
    return lines.join(QLatin1Char('\n'));
}

// The model takes the number after the last request's: 7 leads to 8.
LiveRequestModel Autotest::liveRequestModel(const LiveRequests::Request &last, const QString &name, bool addToLast)
{
    LiveRequestModel model(3, last, last.number + 1, false);
    model.name = name;
    model.setAddToLast(addToLast);
    return model;
}

// Two items print as ["a", "b"] and none as []; quotes inside an item are not escaped.
QString Autotest::printedList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(u'"' + item + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}
