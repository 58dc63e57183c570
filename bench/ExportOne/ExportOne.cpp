// One photo exported by a process of its own, as the program's export run writes it: a
// sharpened, watermarked JPEG of 2048 pixels at the export's quality, with the photo's
// metadata, written safely under a free name in the folder. The export benchmark starts
// it beside vipsthumbnail so that both are timed whole, from start to exit.
//     korvelo-export-one PHOTO FOLDER
#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Export/PhotoExport.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Drives/Volumes.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

ExportSettings emailSettings()
{
    ExportSettings settings;
    settings.scaling = ExportSettings::Scaling::Fit;
    settings.fitBox = 2048;
    settings.sharpening = ExportSettings::Sharpening{};
    settings.watermark = Watermark{};
    settings.watermark->text = QStringLiteral("© Studio Example 2026");
    return settings;
}

} // namespace

int main(int argc, char **argv)
{
    // The watermark's text is laid out with the desktop's fonts; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: korvelo-export-one PHOTO FOLDER\n", stderr);
        return 2;
    }
    const ExportSettings settings = emailSettings();
    const Photo photo(arguments[1]);
    const PhotoExport::Item item{photo, arguments[2], FileName::stem(photo.url()), settings.watermark->text, {}, {}};
    const Volumes volumes;
    const PhotoExport::Result result = PhotoExport::run({item}, settings, false, volumes);
    for (const QString &failure : result.failures)
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    return result.written.size() == 1 ? 0 : 1;
}
