#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// Three chevrons in a row suggesting a copy on its way: the bright one travels from the
// first to the third and back every 0.9 seconds for as long as they are shown.
class PulsingArrows : public QWidget
{
    Q_OBJECT

public:
    PulsingArrows(const QColor &colour, int pointSize, QWidget *parent = nullptr);

    // The opacity of chevron 0, 1 or 2 at a phase of the pulse (0 to 1).
    static qreal opacity(int chevron, qreal phase);

    QSize sizeHint() const override;

signals:
    // The pulse moved on: 0 with the first chevron bright, 1 with the third.
    void pulsed(qreal phase);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QColor m_colour;
    const int m_pointSize;
    QVariantAnimation *m_pulse = nullptr;
};
