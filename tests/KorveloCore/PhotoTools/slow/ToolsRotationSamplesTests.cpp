// Apply Rotation over every camera sample: slow, for the ExifTool runs over them all.
#include "KorveloCore/PhotoTools/Tools_Rotation.h"

#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

// Every camera sample, each told it lies on its side, keeps all that ExifTool reads in it
// (maker notes, thumbnails, previews, trailers, headers of every maker), but for its
// orientation, its turned shape and where its pictures now lie. Two things go on purpose:
// the SPIFF and Adobe headers, which describe the old coding; and a Canon signature over
// the original picture, which no turned picture matches, is said to be invalid.
TEST(ToolsRotation, everyCameraSampleKeepsWhatExifToolReadsButItsTurn)
{
    QTemporaryDir folder;
    QTemporaryDir backups;
    const QDir samples(QFileInfo(ImageFiles::sample(QStringLiteral("Canon.jpg"))).path());
    QStringList paths;
    for (const QString &name : samples.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
        paths.append(ImageFiles::copySample(name, folder.path()));
        ASSERT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-EXIF:Orientation#=6")}, paths.last())) << qPrintable(name);
    }
    static const QRegularExpression renewed(QStringLiteral(
        "^(System|File|Composite|SPIFF|Adobe):|:(Orientation|ThumbnailOffset|ThumbnailLength|ThumbnailImage|MPImageStart|MPImageLength)$"));
    const auto comparable = [](QMap<QString, QString> values) {
        values.removeIf([](const auto &value) { return renewed.match(value.key()).hasMatch(); });
        return values;
    };
    const auto turnedShape = [](QMap<QString, QString> values) {
        for (const QString &group : {QStringLiteral("ExifIFD:"), QStringLiteral("XMP-exif:")}) {
            const QString width = group + QStringLiteral("ExifImageWidth"), height = group + QStringLiteral("ExifImageHeight");
            if (values.contains(width) && values.contains(height))
                std::swap(values[width], values[height]);
        }
        return values;
    };
    const auto lasting = [](QStringList warnings) {
        warnings.removeIf([](const QString &line) { return line.contains(QStringLiteral("original decision data")) || line.startsWith(QStringLiteral("Validate: ")); });
        return warnings;
    };
    const QList<OutsideChecks::Report> before = OutsideChecks::exiftool(paths, {QStringLiteral("all")});

    for (const QString &path : paths)
        EXPECT_TRUE(Tools::applyRotation(Photo(path), backups.path())) << qPrintable(path);

    const QList<OutsideChecks::Report> after = OutsideChecks::exiftool(paths, {QStringLiteral("all")});
    for (qsizetype at = 0; at < paths.size(); ++at) {
        SCOPED_TRACE(QFileInfo(paths[at]).fileName().toStdString());
        EXPECT_EQ(comparable(after[at].values), turnedShape(comparable(before[at].values)));
        EXPECT_EQ(lasting(after[at].warnings), lasting(before[at].warnings));
        EXPECT_EQ(OrientationFiles::ofFile(paths[at]), 1);
    }
}
