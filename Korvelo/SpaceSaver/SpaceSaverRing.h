#pragma once

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

// The progress ring of a Space Saver run: the share of photos done, filling clockwise from
// the top with a short ease-out, and what has been saved so far in its middle.
//
// Main thread only.
class SpaceSaverRing : public QWidget
{
    Q_OBJECT

public:
    explicit SpaceSaverRing(QWidget *parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_target; }
    void setSaved(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation m_animation;
    double m_shown = 0;
    double m_target = 0;
    QString m_saved;
};
