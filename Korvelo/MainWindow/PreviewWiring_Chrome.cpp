// The texts and read-outs around the loupe picture: the preview window's title, its
// progress line, the zoom state in the pane's bar and the side panel, the info text and
// the histogram.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupePaneZoom.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/PreviewWindow/HistogramView.h"
#include "Korvelo/PreviewWindow/PreviewProgress.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "KorveloCore/Support/DateText.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

namespace {

constexpr int labelWidth = 10;

// A capture date is wall-clock time kept in UTC: read back as local time it shows the
// time the camera's clock showed, whatever the zone the program runs in.
QDateTime wallClock(const QDateTime &capture)
{
    return QDateTime(capture.date(), capture.time());
}

} // namespace

QString PreviewWiring::zoomPercentText()
{
    LoupeView *pane = m_sheet.preview()->pane();
    if (pane->zoomed())
        return QString::number(std::lround(pane->zoomFactor() * 100)) + QLatin1Char('%');
    const std::optional<double> scale = m_later.paneZoom->fitScale();
    return scale ? QString::number(std::lround(*scale * 100)) + QLatin1Char('%') : QString();
}

int PreviewWiring::stripPlace() const
{
    const qsizetype index = m_stripPositions.indexOf(m_sheet.place().position());
    return index >= 0 ? int(index) + 1 : m_sheet.place().position() + 1;
}

void PreviewWiring::refreshPreviewChrome()
{
    PreviewWindow *window = m_sheet.preview();
    PreviewSidePanel *side = window->side();
    const QSignalBlocker showingStored(side->smartZoom());
    side->smartZoom()->setChecked(Defaults::standard().boolValue(QStringLiteral("smartZoom")).value_or(false));
    refreshToolReasons();
    const std::optional<int> current = m_sheet.currentPhotoIndex();
    if (!m_sheet.library() || !current)
        return;
    const Photo &photo = m_sheet.library()->photos().at(*current);
    const std::optional<PhotoInfo> &info = m_sheet.library()->infos().value(*current);
    LoupeView *pane = window->pane();
    const QString percent = zoomPercentText();
    const QString size = info ? QStringLiteral("%1 x %2 %3K").arg(info->width).arg(info->height).arg(info->fileSize / 1024)
                              : QString();
    const int place = stripPlace();
    const int count = int(m_stripPositions.size());
    window->setWindowTitle(QStringLiteral("Preview for %1 (%2) %3 (%4 of %5)")
                               .arg(QFileInfo(photo.url()).fileName(), size, percent)
                               .arg(place)
                               .arg(count));

    const qsizetype jumped = m_pace.jumpedFrom() ? m_stripPositions.indexOf(*m_pace.jumpedFrom()) : -1;
    const int done = jumped >= 0 ? int(jumped) + 1 : place;
    window->progress()->set(place, count, CullPace::timeLeft(m_pace.moveTimes(), count - done));
    window->strip()->setCurrent(std::max(0, int(m_stripPositions.indexOf(m_sheet.place().position()))));

    if (!pane->zoomed())
        side->zoomMode()->setSelectedSegment(0);
    else if (pane->zoomFactor() == 1)
        side->zoomMode()->setSelectedSegment(1);
    else
        side->zoomMode()->clearSelection();
    const QString readout = pane->zoomed()     ? percent
                            : percent.isEmpty() ? QStringLiteral("Fit")
                                                : QStringLiteral("Fit (%1)").arg(percent);
    pane->showZoomState(pane->zoomed(), pane->zoomFactor(), readout);
    side->info()->setText(infoText(photo, info));
    if (m_pictures.pipeline()) {
        const QImage thumb = m_pictures.pipeline()->thumbImage(photo.url());
        side->histogram()->show(thumb.isNull() ? m_pictures.pipeline()->loupeImage(photo.url()) : thumb);
    }
}

QString PreviewWiring::infoText(const Photo &photo, const std::optional<PhotoInfo> &info)
{
    if (!info)
        return QFileInfo(photo.url()).fileName();
    const QString templ = Defaults::standard().stringValue(QStringLiteral("infoText")).value_or(QString());
    if (!templ.isEmpty() && m_sheet.library()) {
        const QList<Photo> &photos = m_sheet.library()->photos();
        const auto found = std::find_if(photos.cbegin(), photos.cend(), [&](const Photo &p) { return p.url() == photo.url(); });
        if (found != photos.cend()) {
            const int index = int(found - photos.cbegin());
            const std::optional<PhotoInfo> &loaded = m_sheet.library()->infos().value(index);
            Variables::Context context(photo.url(), loaded ? *loaded : PhotoInfo::read(photo.url()), photo.rating(),
                                       photo.colorClass(), photo.isTagged());
            context.iptc = m_sheet.library()->readMetadata(index);
            QString text = templ;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            return Variables::evaluate(text, context, QStringLiteral("Not available"));
        }
    }
    const std::optional<QDateTime> capture = info->captureDate;
    const QString focal = info->focalLength ? QString::number(std::lround(*info->focalLength)) + QStringLiteral(" mm") : QString();
    const QString iso = info->exposure.iso ? QString::number(*info->exposure.iso) : QString();
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Date"), capture ? DateText::mediumDate(wallClock(*capture)) : QString()},
        {QStringLiteral("Time"), capture ? DateText::mediumTime(wallClock(*capture)) : QString()},
        {QStringLiteral("Model"), info->model},
        {QStringLiteral("Serial #"), info->serial},
        {QStringLiteral("Firmware"), info->firmware},
        {QStringLiteral("Frame #"), Variables::evaluate(QStringLiteral("{frame}"), Variables::Context(photo.url(), *info))},
        {QStringLiteral("Lens"), info->lens},
        {QStringLiteral("Focal"), focal},
        {QStringLiteral("ISO"), iso},
        {QStringLiteral("Aperture"), info->exposure.apertureText().value_or(QString())},
        {QStringLiteral("Shutter"), info->exposure.shutterText().value_or(QString())},
    };
    QStringList lines;
    for (const auto &[label, value] : rows)
        if (!value.isEmpty())
            lines.append(label.leftJustified(labelWidth) + value);
    return lines.join(QLatin1Char('\n'));
}
