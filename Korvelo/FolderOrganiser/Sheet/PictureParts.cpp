#include "Korvelo/FolderOrganiser/Sheet/PictureParts.h"

#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace PictureParts {

namespace {

struct Look
{
    const char *themeName;
    QStyle::StandardPixmap fallback;
};

Look look(Thing thing)
{
    switch (thing) {
    case Thing::card:
        return {"media-flash", QStyle::SP_DriveFDIcon};
    case Thing::drive:
        return {"drive-harddisk", QStyle::SP_DriveHDIcon};
    case Thing::computer:
        return {"computer", QStyle::SP_ComputerIcon};
    case Thing::person:
        return {"avatar-default", QStyle::SP_DirHomeIcon};
    case Thing::day:
        return {"x-office-calendar", QStyle::SP_FileDialogDetailedView};
    case Thing::camera:
        return {"camera-photo", QStyle::SP_DesktopIcon};
    case Thing::folder:
        return {"folder", QStyle::SP_DirIcon};
    case Thing::down:
        return {"go-down", QStyle::SP_ArrowDown};
    }
    return {"", QStyle::SP_FileIcon};
}

} // namespace

QLabel *symbol(Thing thing, int size, QWidget *parent)
{
    const Look chosen = look(thing);
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(chosen.themeName), parent->style()->standardIcon(chosen.fallback));
    auto *label = new QLabel(parent);
    // A theme may hold only small images of a thing: drawn larger, rather than left small.
    QPixmap image = icon.pixmap(size, size);
    if (image.width() < size)
        image = icon.pixmap(icon.actualSize(QSize(size, size))).scaled(size, size, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation);
    label->setPixmap(image);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *caption(const QString &text, int pointSize, QWidget *parent, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    if (colour.isValid()) {
        QPalette tinted = label->palette();
        tinted.setColor(QPalette::WindowText, colour);
        label->setPalette(tinted);
    } else {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

QWidget *box(Thing thing, const QString &label, const QColor &colour, QWidget *parent, int width)
{
    auto *made = new QWidget(parent);
    made->setFixedWidth(width);
    auto *column = new QVBoxLayout(made);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    QLabel *picture = symbol(thing, 46, made);
    picture->setFixedHeight(54);
    column->addWidget(picture);
    column->addWidget(caption(label, 15, made, colour));
    return made;
}

} // namespace PictureParts
