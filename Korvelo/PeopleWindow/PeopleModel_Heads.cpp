// Head pictures: each person's best face in scope, cut from a preview once per face.
#include "Korvelo/PeopleWindow/PeopleModel.h"

#include "KorveloCore/Previews/Preview.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

namespace {

constexpr int previewPixels = 1200;
constexpr double cropToFace = 1.9; // the head and a little shoulder
constexpr double aboveCentre = 0.47; // of the crop's side: the hair stays in
constexpr int headSide = 160;

// The head around the face box (fractions of the picture, origin top left), cut to the
// picture; an empty image when nothing of it lies on the picture.
QImage headOf(const QImage &picture, const QList<float> &box)
{
    if (box.size() < 4)
        return {};
    const QRectF face(box[0] * picture.width(), box[1] * picture.height(), box[2] * picture.width(),
                      box[3] * picture.height());
    const double side = cropToFace * std::max(face.width(), face.height());
    const QRectF crop(face.center().x() - side / 2, face.center().y() - aboveCentre * side, side, side);
    const QRectF onPicture = crop.intersected(QRectF(picture.rect()));
    const QRect pixels(QPoint(int(std::floor(onPicture.left())), int(std::floor(onPicture.top()))),
                       QPoint(int(std::ceil(onPicture.right())) - 1, int(std::ceil(onPicture.bottom())) - 1));
    if (onPicture.isEmpty() || pixels.isEmpty())
        return {};
    const QImage head = picture.copy(pixels);
    return head.width() > headSide || head.height() > headSide
               ? head.scaled(headSide, headSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
               : head;
}

} // namespace

std::optional<QImage> PeopleModel::head(const PeopleGrouper::Person &person)
{
    QSet<QString> inScope;
    for (const QString &photo : person.photos())
        if (this->inScope(photo))
            inScope.insert(photo);
    const std::optional<PeopleGrouper::FaceRef> face = person.best(inScope);
    if (!face)
        return std::nullopt;
    const QString key = face->key();
    if (const auto found = m_heads.constFind(key); found != m_heads.cend())
        return *found;
    // A head is asked for once in the model's life, also when it couldn't be made.
    if (!m_loading.contains(key)) {
        m_loading.insert(key);
        cutHead(*face);
    }
    return std::nullopt;
}

void PeopleModel::cutHead(const PeopleGrouper::FaceRef &face)
{
    const QString path = m_project.folder + QLatin1Char('/') + face.path;
    QThreadPool::globalInstance()->start(
        [self = QPointer<PeopleModel>(this), path, box = face.box, key = face.key()] {
            const QImage picture = Preview::load(path, previewPixels);
            const QImage head = picture.isNull() ? QImage() : headOf(picture, box);
            if (head.isNull())
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, key, head] {
                    if (!self)
                        return;
                    self->m_heads.insert(key, head);
                    emit self->headCut();
                },
                Qt::QueuedConnection);
        },
        // A visible tile waits for it.
        QThread::HighPriority);
}
