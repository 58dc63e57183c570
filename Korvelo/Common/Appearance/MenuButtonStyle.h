#pragma once

#include <QProxyStyle>

// The program's style over Fusion for every tool button that opens a menu when pressed
// (the "Variables…", "Preset-Snapshots" and "Project" buttons and their kind). Fusion
// draws such a button's arrow in its corner over its words and leaves no room for it;
// here the button is as much wider as the arrow needs, the words keep the left part and
// the arrow stands in its own strip at the right.
//
// Thread: main thread only, as every style.
class MenuButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit MenuButtonStyle(QStyle *base);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;

private:
    // The strip the arrow takes at the button's right.
    int arrowRoom(const QStyleOption *option, const QWidget *widget) const;
};
