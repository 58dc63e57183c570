#pragma once

#include <QColor>
#include <QGroupBox>
#include <QHash>

class ColorWell;
class QLabel;
class QPushButton;
class QSlider;

// The settings section "Thumbnail look": frame width, spacing and the five sheet colours,
// with the way back to the standard look. Every change is stored and announced at once
// (SheetLook::changed); there is nothing to confirm.
//
// The section reads the look once, when it is made, and afterwards keeps its own copies
// in step with what it writes; changes made to the look elsewhere meanwhile are not shown.
//
// Thread: main thread only.
class SheetLookSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit SheetLookSection(QWidget *parent = nullptr);

    double frame() const { return m_frame; }
    double gap() const { return m_gap; }
    QSlider *frameSlider() const { return m_frameSlider; }
    QSlider *gapSlider() const { return m_gapSlider; }
    // The well of a shade key ("card" ... "sheet"), null for another key.
    ColorWell *well(const QString &key) const { return m_wells.value(key); }
    QPushButton *standardButton() const { return m_standardButton; }

private:
    void setFrame(double frame);
    void setGap(double gap);
    void storeLength(const QString &key, double value);
    void pickShade(const QString &key, const QColor &color);
    void useStandardLook();
    void setStandard(bool standard);
    void showLengths();

    double m_frame;
    double m_gap;
    QHash<QString, ColorWell *> m_wells;
    QSlider *m_frameSlider;
    QLabel *m_frameValue;
    QSlider *m_gapSlider;
    QLabel *m_gapValue;
    QPushButton *m_standardButton;
};
