/*
 * Builds, reads and removes the desktop entry that starts a program at login. contents() escapes
 * in two layers, first for the quoted Exec argument and then for the string value;
 * enabledProgram() undoes them in the reverse order, so the program that went in is the one that
 * isEnabled() compares. Nothing is cached: isEnabled() reads the file on each call. Writing goes
 * through AtomicFile, and failures to write or remove reach the caller as Korvelo::Error or a
 * class derived from it.
 */
#include "Platform/Desktop/AutostartEntry.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Errors/Error.h"
#include "Platform/Errors/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

namespace AutostartEntry {

namespace {

// Inside a quoted Exec argument these four must be escaped with a backslash.
QString quotedArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

// A desktop entry's string value escapes the backslash itself once more.
QString escapedValue(const QString &value)
{
    QString escaped = value;
    return escaped.replace(u'\\', QStringLiteral("\\\\"));
}

// Reverses escapedValue() and also reads \s, \n and \t. Before another character the backslash is
// dropped; a lone one at the very end is kept.
QString unescapedValue(const QString &value)
{
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        const QChar next = value[++i];
        plain += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    }
    return plain;
}

// The first argument of an Exec value, quoted or not.
QString firstArgument(const QString &exec)
{
    const QString trimmed = exec.trimmed();
    if (!trimmed.startsWith(u'"'))
        return trimmed.section(u' ', 0, 0);
    QString argument;
    for (qsizetype i = 1; i < trimmed.size(); ++i) {
        if (trimmed[i] == u'"')
            return argument;
        // The character after a backslash is taken as it is, so an escaped quote doesn't end the
        // argument.
        if (trimmed[i] == u'\\' && i + 1 < trimmed.size())
            ++i;
        argument += trimmed[i];
    }
    return {}; // an unclosed quote runs nothing
}

} // namespace

QString path(const QString &fileName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") + fileName;
}

QByteArray contents(const QString &name, const QString &program, const QStringList &arguments)
{
    // A program "/opt/a$b" becomes "/opt/a\$b" in quotes, and escapedValue() then doubles the
    // backslash to give "/opt/a\\$b" in the file.
    QStringList exec{quotedArgument(program)};
    for (const QString &argument : arguments)
        exec << quotedArgument(argument);
    // Passing both values to one arg() call fills them in a single pass, so a "%2" inside the name
    // is not replaced.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\nX-GNOME-Autostart-enabled=true\n")
        .arg(name, escapedValue(exec.join(u' ')))
        .toUtf8();
}

std::optional<QString> enabledProgram(const QByteArray &contents)
{
    bool inMainGroup = false;
    bool sawMainGroup = false;
    QString exec;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as desktop actions, can have an Exec of their own, which must not
            // count.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Either key settles the answer at once, whether it stands before or after Exec.
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true"))
            || (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")))
            return std::nullopt;
        if (key == QLatin1String("Exec"))
            exec = unescapedValue(value);
    }
    const QString program = firstArgument(exec);
    if (!sawMainGroup || program.isEmpty())
        return std::nullopt;
    return program;
}

bool isEnabled(const QString &fileName, const QString &program)
{
    QFile file(path(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An entry that is switched off gives nullopt, which equals no string. The match is exact:
    // "app" and "/usr/bin/app" differ.
    return enabledProgram(file.readAll()) == program;
}

void write(const QString &fileName, const QByteArray &contents)
{
    const QString target = path(fileName);
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder))
        throw Korvelo::Error(QStringLiteral("Couldn't make the folder %1.").arg(QDir::toNativeSeparators(folder)));
    AtomicFile::write(target, contents);
}

void remove(const QString &fileName)
{
    const QString target = path(fileName);
    // Even when the entry was already gone, the folder is flushed below, so an earlier removal
    // reaches the medium too.
    if (std::remove(QFile::encodeName(target).constData()) != 0 && errno != ENOENT) {
        // Saved first, since building the message may change errno.
        const int error = errno;
        throw Korvelo::Error(QStringLiteral("Couldn't remove %1: %2").arg(QDir::toNativeSeparators(target), SystemError::describe(error)));
    }
    AtomicFile::syncFolder(QFileInfo(target).path());
}

} // namespace AutostartEntry
