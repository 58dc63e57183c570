#include "Korvelo/FolderOrganiser/Sheet/PictureParts.h"

#include "Korvelo/Common/Appearance/Symbols.h"

#include <QLabel>
#include <QVBoxLayout>

namespace PictureParts {

namespace {

struct Look
{
    Symbols::Symbol symbol;
    const char *name;
};

Look look(Thing thing)
{
    using Symbols::Symbol;
    switch (thing) {
    case Thing::card:
        return {Symbol::MemoryCard, "sdcard.fill"};
    case Thing::drive:
        return {Symbol::ExternalDrive, "externaldrive.fill"};
    case Thing::internalDrive:
        return {Symbol::InternalDrive, "internaldrive.fill"};
    case Thing::computer:
        return {Symbol::Laptop, "laptopcomputer"};
    case Thing::person:
        return {Symbol::Person, "person.crop.circle.fill"};
    case Thing::day:
        return {Symbol::Calendar, "calendar"};
    case Thing::camera:
        return {Symbol::Camera, "camera.fill"};
    case Thing::folder:
        return {Symbol::Folder, "folder.fill"};
    case Thing::down:
        return {Symbol::ArrowDown, "arrow.down"};
    }
    return {Symbol::Folder, "folder.fill"};
}

} // namespace

QLabel *symbol(Thing thing, int size, const QColor &colour, QWidget *parent)
{
    const Look chosen = look(thing);
    auto *label = new QLabel(parent);
    label->setAccessibleName(QString::fromLatin1(chosen.name));
    label->setPixmap(Symbols::pixmap(chosen.symbol, QSizeF(size, size), colour, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QColor secondaryColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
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
    QLabel *picture = symbol(thing, 46, colour, made);
    picture->setFixedHeight(54);
    column->addWidget(picture);
    column->addWidget(caption(label, 15, made));
    return made;
}

} // namespace PictureParts
