#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>

// A colour well: a button showing a swatch of its colour that opens the colour dialog,
// without an opacity control, so every chosen colour is opaque.
//
// Thread: main thread only.
class ColorWell : public QPushButton
{
    Q_OBJECT

public:
    // `title` names the well for assistive technology and titles its dialog.
    ColorWell(const QString &title, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Shows `color` without reporting it.
    void setColor(const QColor &color);
    // What the user picking `color` does: shows it, then calls onPick.
    void pick(const QColor &color);

    std::function<void(const QColor &)> onPick;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDialog();

    QString m_title;
    QColor m_color;
};
