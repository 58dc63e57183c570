/*
 * Puts pictures through Space Saver and measures what the copies keep. The two list functions
 * supply paths, save() re-encodes one picture as a JPEG and runs the engine on it, and
 * expectEachLooksUntouched() loops over a list and turns each outcome into test expectations. A
 * score is taken only for an outcome of saved; otherwise it stays at -1.
 */
#include "tests/support/UnseenSaving.h"

#include "KorveloCore/Imaging/ImageSource.h"
#include "tests/support/SpaceSaverJpegs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace UnseenSaving {

QStringList photographs()
{
    const QDir folder(QStringLiteral("/usr/share/backgrounds/mate/nature"));
    QStringList paths;
    // Sorting by name keeps the order the same from run to run, and a folder that doesn't exist
    // gives an empty list.
    for (const QString &name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

QStringList noisyCameraPictures()
{
    const QDir folder(QStringLiteral(KORVELO_METRIC_SAMPLES));
    QStringList paths;
    for (const char *name : {"synth_landscape.orig.png", "synth_stilllife.orig.png", "exiftool_preview.orig.jpg"})
        paths.append(folder.filePath(QString::fromLatin1(name)));
    return paths;
}

Saved save(const QString &photograph, const QString &folder, const SpaceSaver::Options &options)
{
    // Original and copy share a file name, so the in/ and out/ folders are what keep them apart.
    const QString name = QFileInfo(photograph).fileName();
    const QString original = QDir(folder).filePath(QStringLiteral("in/") + name);
    const QString copy = QDir(folder).filePath(QStringLiteral("out/") + name);
    QDir().mkpath(QFileInfo(original).path());
    QFile file(original);
    if (!file.open(QIODevice::WriteOnly) || file.write(ImageSource::encodeJPEG(QImage(photograph), 95)) <= 0)
        return {};
    // Closing flushes the buffered bytes, which the engine needs because it reads the file by its
    // path.
    file.close();
    Saved saved{SpaceSaver::process(original, copy, options)};
    if (saved.result.outcome == SpaceSaver::Outcome(SpaceSaver::Kept::saved))
        saved.wholeScore = SpaceSaverJpegs::wholePictureScore(original, copy);
    return saved;
}

int expectEachLooksUntouched(const QStringList &photographs, const QString &folder)
{
    using namespace SpaceSaver;
    int saved = 0;
    for (const QString &photograph : photographs) {
        const Saved result = save(photograph, folder);
        const std::string name = QFileInfo(photograph).fileName().toStdString();
        if (result.result.outcome == Outcome(Kept::alreadySmall))
            continue;
        EXPECT_EQ(result.result.outcome, Outcome(Kept::saved)) << name;
        // EXPECT_EQ doesn't stop the test, so this skips the score of -1, which would only report
        // the same failure twice.
        if (result.result.outcome != Outcome(Kept::saved))
            continue;
        ++saved;
        // The percentage is the size kept, not the size cut: 120 bytes down to 30 prints 25 %.
        EXPECT_GE(result.wholeScore, target - 0.5) << name << " cut to " << 100 * result.result.after / result.result.before << " %";
    }
    return saved;
}

} // namespace UnseenSaving
