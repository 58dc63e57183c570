#include "Korvelo/ProjectSheet/NewProjectForm.h"

#include "KorveloCore/Support/UnicodeText.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The longest file name Linux file systems take, in bytes.
constexpr qsizetype longestFolderName = 255;

} // namespace

QString NewProjectForm::trimmedName() const
{
    return UnicodeText::trimSpaces(name);
}

QString NewProjectForm::autoName() const
{
    if (editing)
        return QFileInfo(Project::standardised(editing->folder)).fileName();
    return Project::folderName(name, firstDay, addDate, dateStyle == QLatin1String("iso"));
}

QStringList NewProjectForm::deliveryItems() const
{
    QStringList items;
    for (const QString &line : delivery.split(u'\n')) {
        const QString item = UnicodeText::trimSpaces(line);
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

std::optional<QString> NewProjectForm::nameProblem() const
{
    const QString typed = trimmedName();
    if (typed.isEmpty())
        return std::nullopt;
    if (std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("The name holds a tab, a line break or another control character: type it again.");
    if (std::none_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        return QStringLiteral("The name needs at least one letter or number.");
    if (autoName().toUtf8().size() > longestFolderName)
        return QStringLiteral("The name is too long for a folder: shorten it.");
    return std::nullopt;
}

bool NewProjectForm::ready() const
{
    return !trimmedName().isEmpty() && !autoName().isEmpty() && root && (!backupOn || backupRoot);
}
