/*
 * Walks a text with Qt's grapheme boundary finder, either to count its clusters or to find the
 * code-unit position where a cut may fall.
 */
#include "Platform/Text/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

namespace {

// The code-unit position after the first `count` clusters, or -1 when the text has fewer.
qsizetype endOfCluster(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < count; ++seen) {
        position = finder.toNextBoundary();
        if (position < 0)
            return -1;
    }
    return position;
}

} // namespace

qsizetype count(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    while (finder.toNextBoundary() >= 0)
        ++clusters;
    return clusters;
}

QString left(const QString &text, qsizetype count)
{
    if (count <= 0)
        return QString();
    const qsizetype end = endOfCluster(text, count);
    // For "ab", a count of 2 ends at position 2, while a count of 3 gets -1 and returns the whole
    // text.
    return end < 0 ? text : text.left(end);
}

} // namespace Graphemes
