/*
 * Checks the plug-in that reads PNG files during launch against what was written and against Qt's
 * own reading. The first test saves pictures of several pixel formats and reads each back through
 * images, pixmaps, icons and readers. The second reads Qt's built-in icons, makes sure no image
 * plug-in library was loaded for them, then retires the plug-in and reads them again. The order
 * matters: install() precedes the reads, and retire() comes last because its effect reaches
 * plug-in objects made later too.
 */
#include "Korvelo/Shell/Launch/LaunchPngPlugin.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts the image plug-in libraries in the process's memory map. A library takes several lines
// there, so the paths, which follow the last space of a line, go into a set. Gives -1 if the map
// can't be read.
int imagePluginsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> plugins;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            plugins.insert(line.mid(line.lastIndexOf(' ') + 1));
    return int(plugins.size());
}

// QImage's comparison also looks at the format, so both sides are brought to one format and differ
// only if their pixels do.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Colours, coverage and each kind of pixel PNG stores.
QImage picture(QImage::Format format)
{
    // The size keeps every channel in range: in the last column red is 36 * 7 = 252 and coverage
    // 255 - 108 = 147, and in the last row green is 22 * 11 = 242. The first column is opaque, the
    // others partly covered.
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, 255 - x * 3));
    // A fixed table of four colours makes the palette the same on every run.
    if (format == QImage::Format_Indexed8)
        return image.convertToFormat(format, {qRgb(0, 0, 0), qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(255, 255, 255)});
    return image.convertToFormat(format);
}

struct Kind
{
    // Serves as the trace in a failure and as the name of the file written.
    const char *name;
    QImage::Format format;
};

const Kind kinds[] = {
    {"colour with coverage", QImage::Format_ARGB32},
    {"colour", QImage::Format_RGB32},
    {"grey", QImage::Format_Grayscale8},
    {"palette", QImage::Format_Indexed8},
    {"sixteen bits a channel", QImage::Format_RGBA64},
};

// Each way a window reads a PNG without naming a format gives back every pixel as written.
TEST(LaunchPngPlugin, ReadsEveryKindOfPngExactly)
{
    LaunchPngPlugin::install();
    const QTemporaryDir folder;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QImage written = picture(kind.format);
        const QString path = folder.filePath(QString::fromLatin1(kind.name) + QStringLiteral(".png"));
        ASSERT_TRUE(written.save(path, "png"));
        // Taken from the picture after its conversion, so colour lost in going to grey or to the
        // palette is not blamed on the reading.
        const QImage expected = argb(written);
        // What a pixmap keeps of partial coverage.
        const QImage expectedPixmap = argb(QPixmap::fromImage(written).toImage());

        EXPECT_EQ(argb(QImage(path)), expected);
        QPixmap pixmap;
        ASSERT_TRUE(pixmap.load(path));
        EXPECT_EQ(argb(pixmap.toImage()), expectedPixmap);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(argb(QImage::fromData(file.readAll())), expected);
        EXPECT_EQ(argb(QIcon(path).pixmap(written.size()).toImage()), expectedPixmap);

        QImageReader reader(path);
        // No format was named to the reader, so this one was found from the file.
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.size(), written.size());
        // The reader scales while reading: 37 by 23 has to come out as 74 by 46.
        reader.setScaledSize(written.size() * 2);
        EXPECT_EQ(reader.read().size(), written.size() * 2);
    }
    // A file named ".png" holding another kind of picture is read for what it is.
    const QString misnamed = folder.filePath(QStringLiteral("photo.png"));
    // The format given here overrides the ending of the name, so the file holds a JPEG.
    ASSERT_TRUE(picture(QImage::Format_RGB32).save(misnamed, "jpeg"));
    QImageReader misnamedReader(misnamed);
    EXPECT_EQ(misnamedReader.format(), "jpeg");
    // Only the size is compared, since JPEG does not keep pixels exactly.
    EXPECT_EQ(misnamedReader.read().size(), QSize(37, 23));
}

// The icons a first window paints (the style's, kept among Qt's resources) load no image
// plug-in, and read the same as Qt reads them once the plug-in has retired.
TEST(LaunchPngPlugin, ReadsAWindowsIconsAsQtDoesWithoutLoadingImagePlugins)
{
    LaunchPngPlugin::install();
    // Earlier tests may have loaded plug-ins already, so the count is compared with this one
    // rather than with zero.
    const int pluginsBefore = imagePluginsMapped();
    const QString images = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    const QStringList icons{images + QStringLiteral("cleartext-16.png"), images + QStringLiteral("toolbar-ext-h-16.png"),
                            images + QStringLiteral("dirclosed-32.png"), images + QStringLiteral("harddrive-128.png")};
    QList<QImage> read;
    for (const QString &icon : icons) {
        read.append(QImage(icon));
        EXPECT_FALSE(read.last().isNull()) << qPrintable(icon);
    }
    const QImage clearButton = QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton).pixmap(16).toImage();
    EXPECT_FALSE(clearButton.isNull());
    EXPECT_EQ(imagePluginsMapped(), pluginsBefore);

    LaunchPngPlugin::retire();
    QFile file(icons.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Even a new object claims nothing for a real PNG once the plug-in has retired, which leaves
    // the reads below to Qt's own handler.
    EXPECT_EQ(LaunchPngPlugin().capabilities(&file, "png"), QImageIOPlugin::Capabilities());
    for (qsizetype i = 0; i < icons.size(); ++i)
        EXPECT_EQ(QImage(icons[i]), read[i]) << qPrintable(icons[i]);
    EXPECT_EQ(QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton).pixmap(16).toImage(), clearButton);
}

} // namespace
