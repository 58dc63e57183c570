// A program that quits while the shared people scanner reads faces, for the test that the
// scan ends before the exit handlers destroy what the face engines read with.
//
//   people-scan-exit-runner FOLDER
//       writes photos into FOLDER, has the shared scanner scan them, and returns from main
//       once it reads their faces, most photos still to come. Exits 0; 77 when no face
//       model is installed; a crash at exit otherwise.
#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Projects/Project.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>

namespace {

constexpr int photoCount = 400;
// What the test reads as skipped.
constexpr int noFaceModel = 77;

// A photo of noise: the face engines read every picture through, faces or none.
bool writePhoto(const QString &path)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000U);
    return picture.save(path, "JPEG");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    if (!FaceDetector::available())
        return noFaceModel;
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(project.folder))
        return 2;
    for (int photo = 0; photo < photoCount; ++photo)
        if (!writePhoto(QDir(project.folder).filePath(QStringLiteral("IMG_%1.JPG").arg(photo, 4, 10, QChar(u'0')))))
            return 2;
    PeopleScanner &scanner = PeopleScanner::shared();
    scanner.scan(project);
    const QString key = PeopleScanner::folderKey(project);
    // The scan tells what it has read twice a second.
    const QDeadlineTimer limit(std::chrono::minutes(2));
    while (!limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const std::optional<PeopleScanner::Job> job = scanner.job(key);
        if (job && job->done > 0)
            return job->done < job->total ? 0 : 3;
    }
    return 4;
}
