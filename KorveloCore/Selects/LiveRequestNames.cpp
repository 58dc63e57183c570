#include "KorveloCore/Selects/LiveRequestNames.h"

#include "KorveloCore/Support/FileName.h"

namespace LiveRequestNames {

QString cleaned(const QString &typed)
{
    QString kept;
    for (const QChar c : typed)
        if (c.category() != QChar::Other_Control)
            kept.append(c);
    qsizetype first = 0;
    qsizetype end = kept.size();
    while (first < end && kept.at(first) == u' ')
        ++first;
    while (end > first && kept.at(end - 1) == u' ')
        --end;
    return kept.mid(first, end - first).replace(u'/', u'-');
}

QString folderName(const QString &title)
{
    return FileName::safe(QString(title).replace(QStringLiteral(" \u00B7 "), QStringLiteral(" ")).replace(u':', u'.'),
                          QString());
}

QString parentFolder(bool rawsAndFinals)
{
    return rawsAndFinals ? QStringLiteral("FINALS/Live Requests") : QStringLiteral("Live-Requests");
}

} // namespace LiveRequestNames
