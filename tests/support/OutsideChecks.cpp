#include "tests/support/OutsideChecks.h"

#include "KorveloCore/Imaging/ImageDecoders.h"

#include <QProcess>
#include <QRegularExpression>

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
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    return {tool.exitCode(), tool.readAllStandardOutput()};
}

} // namespace

QList<Report> exiftool(const QStringList &paths, const QStringList &tags)
{
    QStringList arguments{QStringLiteral("-S"), QStringLiteral("-G1"), QStringLiteral("-a"), QStringLiteral("-validate"),
                          QStringLiteral("-warning")};
    for (const QString &tag : tags)
        arguments.append(QLatin1Char('-') + tag);
    const Run result = run(QStringLiteral("exiftool"), arguments + paths);
    QList<Report> reports(paths.size());
    qsizetype current = paths.size() == 1 ? 0 : -1;
    for (const QString &line : QString::fromUtf8(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("======== "))) {
            current = paths.indexOf(line.mid(9));
            continue;
        }
        static const QRegularExpression tagLine(QStringLiteral(R"(^\[([^\]]+)\] ([^:]+): (.*)$)"));
        const auto match = tagLine.match(line);
        if (current < 0 || !match.hasMatch())
            continue;
        if (match.captured(1) == QLatin1String("ExifTool"))
            reports[current].warnings.append(match.captured(2) + QStringLiteral(": ") + match.captured(3));
        else
            reports[current].values.insert(match.captured(1) + QLatin1Char(':') + match.captured(2), match.captured(3));
    }
    return reports;
}

QStringList warnings(const QString &path)
{
    return exiftool(QStringList{path}, {}).first().warnings;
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
