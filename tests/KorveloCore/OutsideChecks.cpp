/*
 * Lets tests judge a file by programs independent of the code under test: exiftool, exiv2 and
 * jpegtran each run as a child process through run(), which hands back exit status and standard
 * output. pixels() is the exception and decodes through ImageDecoders.
 */
#include "OutsideChecks.h"

#include "KorveloCore/ImageDecoders.h"

#include <QProcess>

namespace OutsideChecks {

namespace {

struct Run
{
    int status = -1;
    QByteArray output;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // A tool that can't start, crashes or takes longer than 60 seconds gives status -1 and no
    // output, so a status of 0 means it ran to its end.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    return {tool.exitCode(), tool.readAllStandardOutput()};
}

} // namespace

QStringList warnings(const QString &path)
{
    const Run result = run(QStringLiteral("exiftool"), {QStringLiteral("-validate"), QStringLiteral("-warning"), QStringLiteral("-a"),
                                                        QStringLiteral("-s3"), path});
    return QString::fromUtf8(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool exiv2Reads(const QString &path)
{
    return run(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path}).status == 0;
}

QByteArray jpegScan(const QString &path)
{
    return run(QStringLiteral("jpegtran"), {QStringLiteral("-copy"), QStringLiteral("none"), path}).output;
}

QImage pixels(const QString &path)
{
    return ImageDecoders::file(path, 0);
}

QString exiftool(const QString &path, const QString &tag)
{
    return QString::fromUtf8(run(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QLatin1Char('-') + tag, path}).output).trimmed();
}

} // namespace OutsideChecks
