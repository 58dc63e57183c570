#pragma once

#include <QVariantAnimation>
#include <QPointer>
#include <QWidget>

// The mark behind a setting that the search jumped to: a rounded accent frame reaching
// 4 points beyond the setting's widget, fading in and out with an ease-out over 0.6 s.
// Settings carry their anchor names (the search index's) as a property, so the window
// finds the widget of an anchor on the page it shows.
//
// Main thread only.
class SettingMark : public QWidget
{
    Q_OBJECT

public:
    // Gives `widget` the anchor `name`.
    static void anchor(QWidget *widget, const QString &name);
    static QString anchorOf(const QWidget *widget);
    // The first widget at or under `root` carrying the anchor `name`, else null.
    static QWidget *find(QWidget *root, const QString &name);

    // A mark drawn inside `page`, behind its other children.
    explicit SettingMark(QWidget *page);

    // Places the mark behind `target` (a widget inside the page) and fades it in.
    void showFor(QWidget *target);
    void fadeOut();
    // The fill's opacity now: 0.22 when fully shown, 0 when gone.
    qreal strength() const { return m_strength; }
    QWidget *target() const { return m_target; }

    static constexpr qreal fullStrength = 0.22;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fadeTo(qreal strength);
    void follow();

    QPointer<QWidget> m_target;
    qreal m_strength = 0;
    QVariantAnimation m_fade;
};
