#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>

// Pictures with words on them, as a sign or a slide in a photo shows them: dark lines of
// a plain sans-serif type on a light ground, one under the other from the top left.
namespace PrintedWords {

QImage picture(QSize size, const QStringList &lines);

} // namespace PrintedWords
