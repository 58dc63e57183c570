#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QBuffer>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>
#include <QSaveFile>

namespace {

// Laid out as it would be on its next paint, so a picture taken right after a change
// shows the change.
void layOut(QWidget *window)
{
    window->ensurePolished();
    if (QLayout *layout = window->layout())
        layout->activate();
}

std::optional<QByteArray> pngBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (picture.isNull() || !writer.write(picture))
        return std::nullopt;
    return bytes;
}

} // namespace

bool Autotest::writePicture(const QImage &picture, const QString &path)
{
    // Whole or not at all: a half-written picture would pass for a real one.
    const std::optional<QByteArray> bytes = pngBytes(picture);
    QSaveFile file(path);
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        finding(QStringLiteral("snapshot: couldn't write ") + path);
        return false;
    }
    return true;
}

void Autotest::savePicture(const QImage &picture, const QString &path, const QString &note)
{
    if (writePicture(picture, path))
        print(QStringLiteral("saved ") + QFileInfo(path).fileName() + note);
}

void Autotest::saveWidget(QWidget &widget, QSize size, const QString &path)
{
    // Shown off screen, so the view opens its sections as a shown sheet does.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(size);
    widget.show();
    widget.ensurePolished();
    if (QLayout *layout = widget.layout())
        layout->activate();
    savePicture(widget.grab().toImage(), path, QString());
    widget.hide();
}

void Autotest::snapshot(const QString &path, bool layers)
{
    const bool loupe = main.place().mode() == MainController::Mode::loupe;
    QWidget *window = loupe ? static_cast<QWidget *>(main.preview()) : main.window();
    layOut(window);
    if (!loupe && !layers) {
        savePicture(window->grab().toImage(), path, QStringLiteral(" (cached display)"));
        return;
    }
    // At the main window's pixel ratio, as the photographer's screen shows it.
    const qreal ratio = main.window()->devicePixelRatioF();
    const QSize pixels = window->size() * ratio;
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        finding(QStringLiteral("snapshot: no context %1x%2").arg(pixels.width()).arg(pixels.height()));
        return;
    }
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    window->render(&picture);
    savePicture(picture, path, QString());
}

void Autotest::snapshotSheet(const QString &path)
{
    QDialog *sheet = nullptr;
    for (QDialog *dialog : main.window()->findChildren<QDialog *>())
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            sheet = dialog;
    if (!sheet) {
        finding(QStringLiteral("no sheet"));
        return;
    }
    layOut(sheet);
    savePicture(sheet->grab().toImage(), path, QString());
}
