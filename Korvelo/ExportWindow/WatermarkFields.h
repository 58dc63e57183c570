#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class JobControls;

// The watermark editor of the Export window: the text (with variables), its size, opacity
// and colour, a logo with its size and opacity, the place on the photo and the margin. It
// edits the job's watermark and nothing else; the font stays as it is.
//
// Main thread only.
class WatermarkFields : public QWidget
{
    Q_OBJECT

public:
    using ChooseLogo = std::function<std::optional<QString>(QWidget *parent)>;

    explicit WatermarkFields(JobControls &controls, QWidget *parent = nullptr);

    // Asks for a PNG, TIFF or JPEG picture; none when cancelled. A file dialog unless
    // replaced (tests).
    ChooseLogo chooseLogo;

private:
    QWidget *textRow(JobControls &controls);
    QWidget *styleRow(JobControls &controls);
    QWidget *logoRow(JobControls &controls);
    QWidget *logoSizeRow(JobControls &controls);
    QWidget *placeRow(JobControls &controls);
};
