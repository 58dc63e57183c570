#pragma once

#include <QWidget>

class QVariantAnimation;

// The project panel's reminder to put a memory card in: the card symbol in front of a
// glow that breathes in the accent colour, "Put a card in now" and what happens then.
// Not a control: clicking it does nothing. The glow runs only while the reminder is
// shown, so a hidden panel costs no repaints.
//
// Thread: main thread only.
class CardReminder : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 13;
    static constexpr int breathMilliseconds = 1200;

    explicit CardReminder(const QString &projectName, QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("Put a card in now"); }
    QString caption() const;

    bool isBreathing() const;
    // The glow's strength now, 0 (invisible) to 1 (full).
    qreal pulse() const { return m_pulse; }

    // The reminder's shadow, painted by the surface it lies on.
    static void paintShadow(QPainter &painter, const QRectF &rect);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_projectName;
    QVariantAnimation *m_breath;
    qreal m_pulse = 0;
};
