/*
 * Drives the running program through short-lived child processes: questions about accessibles go
 * through runScript to the Python driver, while pointer and keyboard input goes to xdotool.
 * Nothing is kept between calls, so an answer from box or shown describes the screen only at the
 * moment it was read. The script answers in tab-separated fields, which both split and check
 * against a fixed count. click passes the centre of the rectangle from box to clickAt, and holds
 * and find search a list already read without asking the program again.
 */
#include "tests/support/AtspiDriver.h"

#include <QProcess>
#include <QRect>

namespace AtspiDriver {

namespace {

const QString driver = QStringLiteral("tests/support/atspi-driver.py");

bool succeeds(const QStringList &arguments)
{
    return runScript(driver, arguments).has_value();
}

} // namespace

std::optional<QString> runScript(const QString &script, const QStringList &arguments)
{
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's own interpreter, which the AT-SPI bindings are installed for; -B leaves no
    // bytecode cache of the shared module in the source tree.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-B"), QStringLiteral(KORVELO_SOURCE_DIR "/") + script} + arguments);
    // A failed start, a timeout (Qt's default is 30 seconds), a crash and a non-zero exit all end
    // in nullopt, so an empty string still means a script that succeeded and printed nothing.
    if (!reader.waitForFinished() || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(reader.readAllStandardOutput());
}

bool press(const QString &role, const QString &name)
{
    return succeeds({QStringLiteral("press"), role, name});
}

bool type(const QString &role, const QString &name, const QString &text)
{
    return succeeds({QStringLiteral("type"), role, name, text});
}

std::optional<QRect> box(const QString &role, const QString &name)
{
    const std::optional<QString> output = runScript(driver, {QStringLiteral("box"), role, name});
    // A failed run becomes an empty string, which splits into one field and so fails the count
    // below like a malformed answer.
    const QStringList fields = output.value_or(QString()).trimmed().split(u'\t');
    if (fields.size() != 4)
        return std::nullopt;
    return QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
}

bool clickAt(QPoint point)
{
    // With no window manager nothing gives the clicked window the keyboard: the window
    // under the pointer is given it first, as a desktop's click would.
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                                             QString::number(point.y()), QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (!pointer.waitForFinished() || pointer.exitCode() != 0)
        return false;
    // The output is made of NAME=value lines: the part after "WINDOW=", cut at the line end,
    // leaves the bare id, so "WINDOW=42" gives "42".
    const QString window = QString::fromUtf8(pointer.readAllStandardOutput()).section(QStringLiteral("WINDOW="), 1).section(u'\n', 0, 0);
    return !window.isEmpty()
        && QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                                                        QStringLiteral("click"), QStringLiteral("1")})
        == 0;
}

bool click(const QString &role, const QString &name)
{
    const std::optional<QRect> shownAt = box(role, name);
    return shownAt && clickAt(shownAt->center());
}

bool typeKeys(const QString &text)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--"), text}) == 0;
}

bool pressKey(const QString &key)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--"), key}) == 0;
}

std::optional<QList<Accessible>> shown()
{
    const std::optional<QString> output = runScript(driver, {QStringLiteral("show")});
    if (!output)
        return std::nullopt;
    QList<Accessible> all;
    for (const QString &line : output->split(u'\n', Qt::SkipEmptyParts)) {
        // Empty fields are kept, unlike empty lines above, so an accessible without a name or text
        // still has four columns. One line with another count discards the whole answer rather
        // than giving a partial tree.
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 4)
            return std::nullopt;
        all.append({fields[0], fields[1], fields[2], fields[3].split(u',', Qt::SkipEmptyParts)});
    }
    return all;
}

bool holds(const QList<Accessible> &all, const QString &role, const QString &wanted)
{
    return std::any_of(all.cbegin(), all.cend(), [&](const Accessible &each) {
        return each.role == role && (each.name == wanted || each.text == wanted);
    });
}

std::optional<Accessible> find(const QList<Accessible> &all, const QString &role, const QString &name)
{
    for (const Accessible &each : all)
        if (each.role == role && each.name == name)
            return each;
    return std::nullopt;
}

} // namespace AtspiDriver
