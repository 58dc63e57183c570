/*
 * Chooses the program's picture: the application's window icon if it yields something visible,
 * else a camera symbol in the widget's highlight colour.
 */
#include "Korvelo/Shell/Home/ProgramMark.h"

#include "Korvelo/Common/Appearance/Symbols.h"

#include <QApplication>
#include <QWidget>

namespace ProgramMark {

QPixmap pixmap(const QWidget &widget, int side)
{
    const QIcon desktops = QApplication::windowIcon();
    if (!desktops.isNull()) {
        const QPixmap shown = desktops.pixmap(QSize(side, side), widget.devicePixelRatioF());
        // An icon that is not null can still give an empty picture at this size, so the result is
        // checked too.
        if (!shown.isNull() && !Symbols::blank(shown))
            return shown;
    }
    return Symbols::pixmap(Symbols::Symbol::Camera, QSizeF(side, side), widget.palette().color(QPalette::Highlight),
                           widget.devicePixelRatioF());
}

} // namespace ProgramMark
