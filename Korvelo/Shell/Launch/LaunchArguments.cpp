/*
 * Answers each question by scanning the argument list afresh, so no parsed state is kept and the
 * calls need no order. Option searches begin at index 1, which keeps the program's own path from
 * matching. Folder, file and Home decisions all rest on the argument at index 1, while openRequest
 * walks the whole list.
 */
#include "Korvelo/Shell/Launch/LaunchArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace LaunchArguments {

namespace {

bool isOption(const QString &argument)
{
    return argument.startsWith(QLatin1Char('-'));
}

QString absolute(const QString &path)
{
    // Only the text is resolved, so a missing path works too: "../a" in /home/u gives /home/a.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The index of the argument after the first `option`, when there is one.
std::optional<qsizetype> afterOption(const QStringList &arguments, const QString &option)
{
    const qsizetype found = arguments.indexOf(option, 1);
    // With {"app", "--ingest"} found is 1, and 1 + 1 reaches the size 2: nothing follows the
    // option.
    if (found < 0 || found + 1 >= arguments.size())
        return std::nullopt;
    return found + 1;
}

} // namespace

std::optional<QString> faceCheckPath(const QStringList &arguments)
{
    const auto path = afterOption(arguments, QStringLiteral("--facecheck"));
    if (!path)
        return std::nullopt;
    return arguments[*path];
}

bool asksVersion(const QStringList &arguments)
{
    return arguments.indexOf(QStringLiteral("--version"), 1) > 0;
}

std::optional<QStringList> ingestPaths(const QStringList &arguments)
{
    const auto first = afterOption(arguments, QStringLiteral("--ingest"));
    if (!first)
        return std::nullopt;
    QStringList paths;
    for (qsizetype i = *first; i < arguments.size() && !isOption(arguments[i]); ++i)
        paths.append(absolute(arguments[i]));
    return paths;
}

std::optional<QString> folderArgument(const QStringList &arguments)
{
    if (arguments.size() < 2 || isOption(arguments[1]) || namesFiles(arguments))
        return std::nullopt;
    return absolute(arguments[1]);
}

bool namesFiles(const QStringList &arguments)
{
    return arguments.size() >= 2 && !isOption(arguments[1]) && QFileInfo(absolute(arguments[1])).isFile();
}

bool showsHome(const QStringList &arguments, bool selfTestRun, std::optional<bool> showAtLaunch, bool homeVariableSet)
{
    const bool folderGiven = arguments.size() >= 2 && !isOption(arguments[1]);
    // An empty optional differs from false, so an unset preference shows Home just as true does.
    return homeVariableSet || (!selfTestRun && !folderGiven && showAtLaunch != false);
}

QStringList openRequest(const QStringList &arguments)
{
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!isOption(arguments[i]))
            urls.append(QUrl::fromLocalFile(absolute(arguments[i])).toString(QUrl::FullyEncoded));
    }
    return urls;
}

} // namespace LaunchArguments
