/*
 * Checks the face engine on one image and reports in a single line. run() reaches the engine only
 * through the two callbacks of Engine, and standardEngine() is what ties these to FaceID.
 */
#include "Korvelo/Shell/SelfTests/FaceProbe.h"

#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Previews/Preview.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace FaceProbe {

Engine standardEngine()
{
    return {
        [](const QImage &image) {
            // Flipping turns the distance of a box's upper edge from the bottom into its distance
            // from the top: y 0.2 and height 0.3 put that edge at 0.5, so the new y is 1 - 0.5 =
            // 0.5, with the height unchanged.
            QList<Face> faces;
            // Identities measure from the bottom; the probe's boxes from the top.
            for (const IdentifiedFace &face : FaceID::identify(image))
                faces.append({QRectF(face.box.x(), 1 - face.box.bottom(), face.box.width(), face.box.height()), face.embedding});
            return faces;
        },
        FaceID::available,
    };
}

QString line(bool loaded, qsizetype faces, qsizetype withEmbedding, qint64 milliseconds)
{
    return QStringLiteral("SFace loaded: %1; faces %2, with embedding %3; %4 ms")
        .arg(loaded ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(faces)
        .arg(withEmbedding)
        .arg(milliseconds);
}

int run(const QString &path, const Engine &engine)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QImage image = Preview::load(path, 2048);
    const QList<Face> faces = image.isNull() ? QList<Face>() : engine.identify(image);
    const qsizetype withEmbedding =
        std::count_if(faces.cbegin(), faces.cend(), [](const Face &face) { return face.embedding.has_value(); });
    // Read before available() is asked, so the time covers loading the image and identifying
    // faces, and nothing after.
    const qint64 milliseconds = elapsed.elapsed();
    const bool loaded = engine.available();
    std::fputs(qPrintable(line(loaded, faces.size(), withEmbedding, milliseconds) + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    return loaded ? 0 : 1;
}

} // namespace FaceProbe
