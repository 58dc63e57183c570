#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// A client's brief, or a chat assistant's reply to the project prompt, as read for a new
// project.
namespace BriefImport {

struct Reply
{
    std::optional<QString> name;
    std::optional<QDateTime> firstDay;
    std::optional<qint64> days;
    // Day-set headings ("Day 2") and the collection or folder names under them, in order.
    QStringList delivery;
};

} // namespace BriefImport
