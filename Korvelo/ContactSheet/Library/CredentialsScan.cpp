// Verifying a manifest store is slow, so a cheap look for one comes first and only files
// that pass it are read; every file waits for quiet picture traffic, so the scan never
// holds up thumbnails.
#include "Korvelo/ContactSheet/Library/CredentialsScan.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "Platform/Threads/MainThread.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

namespace {

// The JPEG look goes no further than the JUMBF box; other types get the full presence check.
// A file without a store may still name credentials kept elsewhere, in its XMP.
bool mayCarryCredentials(const QString &file)
{
    const QString extension = QFileInfo(file).suffix().toLower();
    const bool jpeg = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
    return (jpeg ? Provenance::jpegHasJUMBFPublic(file) : Provenance::hasCredentials(file))
        || Provenance::pointsToRemoteCredentials(file);
}

} // namespace

CredentialsScan::CredentialsScan(const Library &sheet, const LibraryServices &services)
    : m_sheet(sheet)
    , m_services(services)
{
}

void CredentialsScan::scan(const std::optional<QStringList> &only)
{
    if (!only && m_begun)
        return;
    QStringList files;
    if (only) {
        files = *only;
    } else {
        files.reserve(m_sheet.photos().size());
        for (const Photo &photo : m_sheet.photos())
            files.append(photo.url());
    }
    m_begun = true;
    QThreadPool::globalInstance()->start(
        [files, scan = m_sheet.weakPart(*this), waitForQuiet = m_services.waitForQuietPictures] {
            for (const QString &file : files) {
                // expired(), not lock(): this thread must never hold the last reference.
                if (scan.expired())
                    return;
                if (!Provenance::mime(file))
                    continue;
                waitForQuiet();
                if (!mayCarryCredentials(file))
                    continue;
                const Provenance::Report report = Provenance::read(file);
                if (report.state == Provenance::State::none && !report.pointsElsewhere())
                    continue;
                MainThread::post([scan, file, report] {
                    if (const std::shared_ptr<CredentialsScan> self = scan.lock())
                        self->store(file, report);
                });
            }
        },
        QThread::LowPriority);
}

void CredentialsScan::inherit(const CredentialsScan &earlier)
{
    // Those of removed files go with them.
    for (const Photo &photo : m_sheet.photos()) {
        const auto report = earlier.m_reports.constFind(photo.url());
        if (report != earlier.m_reports.cend())
            m_reports.insert(photo.url(), *report);
    }
    m_begun = earlier.m_begun;
}

void CredentialsScan::store(const QString &file, const Provenance::Report &report)
{
    const QList<Photo> &photos = m_sheet.photos();
    for (int position = 0; position < int(photos.size()); ++position) {
        if (photos.at(position).url() == file) {
            m_reports.insert(file, report);
            if (onStored)
                onStored(position);
            return;
        }
    }
}
