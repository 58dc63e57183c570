/*
 * Asks command-line tools what a picture file holds and turns their answers into values tests can
 * compare. The checks go through run(), which reports a tool that did not finish as a test failure
 * and returns status -1; a nonzero exit code is left to the caller. exiftool() and exiv2Xmp()
 * parse text output, while pixels() lets decoderFor() choose a converter by the file's first bytes
 * and loads the result with Qt.
 */
#include "tests/support/OutsideChecks.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace OutsideChecks {

namespace {

struct Run
{
    int status = -1; // -1: the tool did not run, and that failure is already reported
    QByteArray output;
    QByteArray errors;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // A judge that never ran must not pass for one that found nothing wrong.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << qPrintable(program) << " did not run: " << qPrintable(tool.errorString());
        return {};
    }
    return {tool.exitCode(), tool.readAllStandardOutput(), tool.readAllStandardError()};
}

// The outside program that decodes a file of this content into a picture file that Qt
// reads without any image code of ours.
struct Decoder
{
    QString program;
    QStringList arguments;
    QString output;
};

std::optional<Decoder> decoderFor(const QString &path, const QString &folder)
{
    QFile file(path);
    // A file that can't be opened gives an empty head, which matches no branch and ends in
    // nullopt.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(12) : QByteArray();
    if (head.startsWith("\xFF\xD8")) {
        const QString output = folder + QStringLiteral("/picture.ppm");
        return Decoder{QStringLiteral("djpeg"), {QStringLiteral("-outfile"), output, path}, output};
    }
    // QByteArrayLiteral keeps the zero byte in the marks; a plain string would end at it.
    if (head.startsWith(QByteArrayLiteral("II*\0")) || head.startsWith(QByteArrayLiteral("MM\0*"))) {
        const QString output = folder + QStringLiteral("/picture.tif");
        return Decoder{QStringLiteral("tiff2rgba"), {QStringLiteral("-c"), QStringLiteral("none"), path, output}, output};
    }
    if (head.mid(4, 4) == "ftyp") {
        // One top-level picture only: with several, heif-convert numbers its outputs.
        const QString output = folder + QStringLiteral("/picture.png");
        return Decoder{QStringLiteral("heif-convert"), {QStringLiteral("--quiet"), path, output}, output};
    }
    return std::nullopt;
}

} // namespace

QList<Report> exiftool(const QStringList &paths, const QStringList &tags)
{
    // -G1 puts the group before each tag, -a keeps repeated tags, and -validate adds the check
    // results under the ExifTool group.
    QStringList arguments{QStringLiteral("-S"), QStringLiteral("-G1"), QStringLiteral("-a"), QStringLiteral("-validate"),
                          QStringLiteral("-warning")};
    for (const QString &tag : tags)
        arguments.append(QLatin1Char('-') + tag);
    const Run result = run(QStringLiteral("exiftool"), arguments + paths);
    QList<Report> reports(paths.size());
    if (result.status < 0)
        return reports;
    // With one file ExifTool prints no "======== " line, so its report is current from the start;
    // with several, none is until the first such line.
    qsizetype current = paths.size() == 1 ? 0 : -1;
    for (const QString &line : QString::fromUtf8(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("======== "))) {
            // mid(9) drops the eight equals signs and the blank. A path not in the list gives -1,
            // and its lines are then skipped.
            current = paths.indexOf(line.mid(9));
            continue;
        }
        static const QRegularExpression tagLine(QStringLiteral(R"(^\[([^\]]+)\] ([^:]+): (.*)$)"));
        const auto match = tagLine.match(line);
        if (current < 0 || !match.hasMatch())
            continue;
        // "[IFD0] ImageWidth: 4000" is stored as 4000 under IFD0:ImageWidth, while the tool's own
        // group holds its warnings and the validation result.
        if (match.captured(1) == QLatin1String("ExifTool"))
            reports[current].warnings.append(match.captured(2) + QStringLiteral(": ") + match.captured(3));
        else
            reports[current].values.insert(match.captured(1) + QLatin1Char(':') + match.captured(2), match.captured(3));
    }
    // Every file gets a "Validate" line; without one the tool judged nothing.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const bool validated = std::any_of(reports[i].warnings.cbegin(), reports[i].warnings.cend(),
                                           [](const QString &line) { return line.startsWith(QStringLiteral("Validate: ")); });
        if (!validated)
            ADD_FAILURE() << "ExifTool did not validate " << qPrintable(paths[i]);
    }
    return reports;
}

QStringList warnings(const QString &path)
{
    // first() has an element even when the tool fails, since exiftool() returns one report per
    // path.
    return exiftool(QStringList{path}, {}).first().warnings;
}

bool exiv2Reads(const QString &path)
{
    return run(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path}).status == 0;
}

Exiv2Xmp exiv2Xmp(const QString &path)
{
    const Run result = run(QStringLiteral("exiv2"), {QStringLiteral("-px"), path});
    Exiv2Xmp read;
    read.errors = QString::fromUtf8(result.errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Columns are key, type, count and value: "Xmp.xmp.Rating XmpText 1 5" gives 5 under
    // Xmp.xmp.Rating.
    static const QRegularExpression row(QStringLiteral(R"(^(Xmp\.\S+)\s+\S+\s+\d+\s+(.*)$)"));
    for (const QString &line : QString::fromUtf8(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const auto match = row.match(line); match.hasMatch())
            read.values.insert(match.captured(1), match.captured(2));
    }
    return read;
}

QByteArray jpegScan(const QString &path)
{
    // -copy none leaves metadata out, and without -outfile the JPEG goes to standard output.
    return run(QStringLiteral("jpegtran"), {QStringLiteral("-copy"), QStringLiteral("none"), path}).output;
}

QImage pixels(const QString &path)
{
    // Must live until the picture is loaded, as it holds the decoder's output and is deleted with
    // it on return.
    const QTemporaryDir folder;
    const std::optional<Decoder> decoder = decoderFor(path, folder.path());
    if (!decoder) {
        ADD_FAILURE() << "no outside decoder reads " << qPrintable(path);
        return {};
    }
    // Only a tool that did not run stops here; one that exits with an error goes on to the null
    // check below.
    if (run(decoder->program, decoder->arguments).status < 0)
        return {};
    const QImage picture(decoder->output);
    if (picture.isNull())
        ADD_FAILURE() << qPrintable(decoder->program) << " decoded no picture from " << qPrintable(path);
    return picture;
}

QString exiftool(const QString &path, const QString &tag)
{
    // -s3 prints the bare value, so a missing tag yields an empty string.
    return QString::fromUtf8(run(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QLatin1Char('-') + tag, path}).output).trimmed();
}

} // namespace OutsideChecks
