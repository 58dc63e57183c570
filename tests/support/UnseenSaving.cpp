#include "tests/support/UnseenSaving.h"

#include "KorveloCore/Imaging/ImageSource.h"
#include "tests/support/SpaceSaverJpegs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace UnseenSaving {

QStringList photographs()
{
    const QDir folder(QStringLiteral("/usr/share/backgrounds/mate/nature"));
    QStringList paths;
    for (const QString &name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

Saved save(const QString &photograph, const QString &folder)
{
    const QString name = QFileInfo(photograph).fileName();
    const QString original = QDir(folder).filePath(QStringLiteral("in/") + name);
    const QString copy = QDir(folder).filePath(QStringLiteral("out/") + name);
    QDir().mkpath(QFileInfo(original).path());
    QFile file(original);
    if (!file.open(QIODevice::WriteOnly) || file.write(ImageSource::encodeJPEG(QImage(photograph), 95)) <= 0)
        return {};
    file.close();
    Saved saved{SpaceSaver::process(original, copy, {})};
    if (saved.result.outcome == SpaceSaver::Outcome(SpaceSaver::Kept::saved))
        saved.wholeScore = SpaceSaverJpegs::wholePictureScore(original, copy);
    return saved;
}

} // namespace UnseenSaving
