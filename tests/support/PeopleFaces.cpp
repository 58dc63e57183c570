/*
 * Makes photo files and the face records that describe them. write() saves the JPEGs first and
 * then hands over to describe(), which reads each file's size, time and dimensions back from the
 * disk and appends the records through FaceStore. A record made before its file was saved would
 * not match it.
 */
#include "tests/support/PeopleFaces.h"

#include "KorveloCore/Analysis/FaceStore.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace PeopleFaces {

StoredFace face(int axis)
{
    StoredFace face;
    face.b = {0.3F, 0.2F, 0.2F, 0.3F};
    face.p = {0.35F, 0.3F, 0.45F, 0.3F, 0.4F, 0.35F, 0.36F, 0.42F, 0.44F, 0.42F}; // nose halfway
    face.s = 0.9F;
    face.l = 110;
    face.c = 30;
    face.k = 8;
    // A single 1 among zeros has length 1, and vectors of two different axes have a dot product of
    // 0. The axis indexes the list unchecked.
    QList<float> embedding(128, 0.0F);
    embedding[axis] = 1;
    face.e = StoredFace::encodeEmbedding(embedding);
    return face;
}

QList<PhotoFaces> write(const QString &projectFolder, const QMap<QString, QList<int>> &photos)
{
    int made = 0;
    for (auto photo = photos.cbegin(); photo != photos.cend(); ++photo, ++made) {
        const QString path = projectFolder + QLatin1Char('/') + photo.key();
        QDir().mkpath(QFileInfo(path).path());
        QImage picture(120, 80, QImage::Format_RGB32);
        // Red runs from 90 to 189 and repeats only after a hundred photos: photo 15 gets 90 + 105
        // % 100 = 95.
        picture.fill(QColor(90 + made * 7 % 100, 120, 140));
        picture.save(path, "JPEG");
    }
    return describe(projectFolder, photos);
}

QList<PhotoFaces> describe(const QString &projectFolder, const QMap<QString, QList<int>> &photos)
{
    QList<PhotoFaces> records;
    for (auto photo = photos.cbegin(); photo != photos.cend(); ++photo) {
        const QString path = projectFolder + QLatin1Char('/') + photo.key();
        const QFileInfo info(path);
        const QSize size = QImageReader(path).size();
        // The time is in seconds with the milliseconds as its fraction, so 1500 ms becomes 1.5.
        PhotoFaces record{photo.key(), info.size(),
                          double(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) / 1000,
                          size.width(), size.height(), {}, QList<StoredText>()};
        for (int axis : *photo)
            record.faces.append(face(axis));
        records.append(record);
    }
    FaceStore(projectFolder).append(records);
    return records;
}

QMap<QString, QList<int>> portraits(int people, int photosEach)
{
    QMap<QString, QList<int>> photos;
    // The person's number is also the axis of their face, so `people` must stay within the axes
    // face() takes. Two people with three photos each give p0-0 to p1-2.
    for (int person = 0; person < people; ++person)
        for (int photo = 0; photo < photosEach; ++photo)
            photos.insert(QStringLiteral("Portraits/p%1-%2.jpg").arg(person).arg(photo), {person});
    return photos;
}

} // namespace PeopleFaces
