// Photos that carry Content Credentials. Verifying a manifest store is slow, so a cheap
// look for one comes first and only files that pass it are read; every file waits for
// quiet picture traffic, so the scan never holds up thumbnails.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "Platform/MainThread.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

namespace {

// The JPEG look goes no further than the JUMBF box; other types get the full presence check.
bool mayCarryCredentials(const QString &file)
{
    const QString extension = QFileInfo(file).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return Provenance::jpegHasJUMBFPublic(file);
    return Provenance::hasCredentials(file);
}

} // namespace

void Library::scanCredentials(const std::optional<QStringList> &only)
{
    if (!only && m_credentialsScanned)
        return;
    QStringList files;
    if (only) {
        files = *only;
    } else {
        files.reserve(m_photos.size());
        for (const Photo &photo : std::as_const(m_photos))
            files.append(photo.url());
    }
    m_credentialsScanned = true;
    QThreadPool::globalInstance()->start(
        [files, library = weakSelf(), waitForQuiet = m_services.waitForQuietPictures] {
            for (const QString &file : files) {
                // expired(), not lock(): this thread must never hold the last reference.
                if (library.expired())
                    return;
                if (!Provenance::mime(file))
                    continue;
                waitForQuiet();
                if (!mayCarryCredentials(file))
                    continue;
                const Provenance::Report report = Provenance::read(file);
                if (report.state == Provenance::State::none)
                    continue;
                MainThread::post([library, file, report] {
                    if (const std::shared_ptr<Library> self = library.lock())
                        self->storeCredentials(file, report);
                });
            }
        },
        QThread::LowPriority);
}

void Library::storeCredentials(const QString &file, const Provenance::Report &report)
{
    for (int position = 0; position < int(m_photos.size()); ++position) {
        if (m_photos.at(position).url() == file) {
            m_credentials.insert(file, report);
            if (onCredentials)
                onCredentials(position);
            return;
        }
    }
}
