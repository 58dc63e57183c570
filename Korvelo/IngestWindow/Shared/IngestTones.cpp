#include "Korvelo/IngestWindow/Shared/IngestTones.h"

#include "Korvelo/Common/Appearance/ReadableTone.h"
#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace {

QColor alpha(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

// The surfaces of the window, each as it comes out painted over the ones below it: a step
// card's faint grey, then a tile's or a drive card's grey (two greys in use), or the folder
// tree's darkened box.
QList<QColor> surfaces(const QPalette &palette)
{
    using ReadableTone::over;
    const QColor window = palette.color(QPalette::Window);
    const QColor step = over(alpha(QColor(128, 128, 128), 0.1), window);
    return {window,
            step,
            over(alpha(QColor(128, 128, 128), 0.125), step),
            over(alpha(SystemColors::grey(), 0.125), step),
            over(alpha(QColor(Qt::black), 0.2), step)};
}

QColor wanted(IngestTones::Tone tone, const QPalette &palette)
{
    switch (tone) {
    case IngestTones::Tone::secondary:
        // Between the text and the window: a step back from the names it stands under.
        return alpha(palette.color(QPalette::WindowText), 0.55);
    case IngestTones::Tone::orange:
        return SystemColors::orange();
    case IngestTones::Tone::green:
        return SystemColors::green();
    case IngestTones::Tone::red:
        return SystemColors::red();
    }
    return palette.color(QPalette::WindowText);
}

} // namespace

namespace IngestTones {

QColor color(Tone tone)
{
    const QPalette palette = QGuiApplication::palette();
    return ReadableTone::readable(wanted(tone, palette), surfaces(palette));
}

QString style(Tone tone)
{
    return QStringLiteral("color: ") + color(tone).name();
}

void tint(QWidget *text, Tone tone)
{
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color(tone));
    text->setPalette(palette);
}

} // namespace IngestTones
