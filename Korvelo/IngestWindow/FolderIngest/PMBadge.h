#pragma once

#include <QColor>
#include <QLabel>

// A small capsule of bold caption text that the source rows show their counts in: the
// text in the badge's colour on the same colour at 16 %; a grey badge keeps its text in
// the secondary text colour, so it reads as a quiet note rather than a signal.
//
// Thread: main thread only.
class PMBadge : public QLabel
{
    Q_OBJECT

public:
    PMBadge(const QString &text, const QColor &color, QWidget *parent = nullptr);

    const QColor &color() const { return m_color; }
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
