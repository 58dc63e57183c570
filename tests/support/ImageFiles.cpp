/*
 * Makes, copies and inspects image files for tests, partly with Qt and partly by running exiv2 and
 * ExifTool as child processes. The tools get their arguments as lists without a shell, so spaces
 * in paths or commands need no quoting. The calls block until the tool ends or its time runs out,
 * and a tool that can't be started counts as a failure.
 */
#include "tests/support/ImageFiles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>

namespace ImageFiles {

QString sample(const QString &name)
{
    return QStringLiteral(KORVELO_CAMERA_SAMPLES "/") + name;
}

QString copySample(const QString &name, const QString &folder, const QString &as)
{
    const QString target = QDir(folder).filePath(as.isEmpty() ? name : as);
    // QFile::copy() never overwrites, so an earlier copy has to go first.
    QFile::remove(target);
    QFile::copy(sample(name), target);
    // The copy takes over the sample's permissions, which may forbid writing.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

QString writeJpeg(const QString &path, QSize size, int quality)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    // The right half takes the odd column: a width of 7 splits into 3 red and 4 blue. Together the
    // halves cover every pixel, which matters because a new QImage starts uninitialised.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    painter.fillRect(0, 0, std::max(1, size.width() / 8), std::max(1, size.height() / 8), Qt::white);
    painter.end();
    image.save(path, "JPG", quality);
    return path;
}

bool exiv2Modify(const QString &path, const QStringList &commands)
{
    QStringList arguments;
    for (const QString &command : commands)
        arguments << QStringLiteral("-M") << command;
    QProcess tool;
    tool.start(QStringLiteral("exiv2"), arguments << QStringLiteral("modify") << path);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool exiftoolWrite(const QStringList &arguments, const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral("exiftool"), QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} + arguments + QStringList{path});
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QList<QJsonObject> exiftoolRead(const QStringList &paths, const QStringList &tags)
{
    QStringList arguments{QStringLiteral("-j"), QStringLiteral("-n")};
    for (const QString &tag : tags)
        arguments.append(QLatin1Char('-') + tag);
    QProcess tool;
    tool.start(QStringLiteral("exiftool"), arguments + paths);
    if (!tool.waitForFinished(60000))
        return {};
    // The tool reports files in its own order; put them back in the order asked.
    QList<QJsonObject> objects(paths.size());
    for (const QJsonValue &value : QJsonDocument::fromJson(tool.readAllStandardOutput()).array()) {
        // Matches on the exact path text; a path listed twice fills only its first place.
        const qsizetype index = paths.indexOf(value.toObject().value(QStringLiteral("SourceFile")).toString());
        if (index >= 0)
            objects[index] = value.toObject();
    }
    return objects;
}

QColor colourAt(const QImage &image, double x, double y)
{
    // A fraction of 1.0 would land one past the edge: at width 8 it gives 8, clamped to 7. The
    // image must not be empty.
    const int px = std::clamp(int(x * image.width()), 0, image.width() - 1);
    const int py = std::clamp(int(y * image.height()), 0, image.height() - 1);
    return image.pixelColor(px, py);
}

bool isGreen(const QImage &image)
{
    const QColor c = colourAt(image, 0.5, 0.5);
    // Leaves room for lossy compression, yet a dark green such as (0, 128, 0) fails.
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

QImage filled(const QColor &color, QImage::Format format, const QColorSpace &space)
{
    QImage image(8, 4, format);
    image.fill(color);
    if (space.isValid())
        image.setColorSpace(space);
    return image;
}

} // namespace ImageFiles
