#pragma once

#include <QGroupBox>

class QLabel;
class QPushButton;
class QSlider;

// The settings section of the loupe's clipping warning: the highlight and shadow levels,
// with the way back to 252 and 3. It keeps no copy of the levels: it shows the stored
// integers as they are (the clamping applies only where the levels are used) and follows
// every change of them, from wherever it comes, posting ClippingLevels::changed for each.
//
// Thread: main thread only.
class ClippingLevelsSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit ClippingLevelsSection(QWidget *parent = nullptr);

    // The stored levels; 252 and 3 when absent or not whole numbers.
    static int storedHighlight();
    static int storedShadow();

    QSlider *highlightSlider() const { return m_highlightSlider; }
    QSlider *shadowSlider() const { return m_shadowSlider; }
    QLabel *highlightValue() const { return m_highlightValue; }
    QLabel *shadowValue() const { return m_shadowValue; }
    QPushButton *standardButton() const { return m_standardButton; }

private:
    void settingChanged(const QString &key);
    void showLevels();

    int m_highlight;
    int m_shadow;
    QSlider *m_highlightSlider;
    QLabel *m_highlightValue;
    QSlider *m_shadowSlider;
    QLabel *m_shadowValue;
    QPushButton *m_standardButton;
};
