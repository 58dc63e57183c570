#pragma once

#include "KorveloCore/ContentCredentials/ProvenanceReport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Library;
struct LibraryServices;

// The Content Credentials of a sheet's photos: the reports found so far and the background
// scan that finds them. A part of its Library, which it reads for the photos.
//
// Threads: made, used and released on the main thread with its Library. The scan reads on
// the global pool and hands each report back through the main thread's event loop.
class CredentialsScan
{
public:
    // Both must outlive the scan; the Library holds it and the services it reads.
    CredentialsScan(const Library &sheet, const LibraryServices &services);
    CredentialsScan(const CredentialsScan &) = delete;
    CredentialsScan &operator=(const CredentialsScan &) = delete;

    // The reports of the photos that carry Content Credentials, by photo path, whatever
    // their verdict (broken and untrusted ones too); photos without have no entry.
    const QHash<QString, Provenance::Report> &reports() const { return m_reports; }
    // Whether a scan of any kind has begun.
    bool hasBegun() const { return m_begun; }

    // Looks for credentials in the background, yielding to the image pipeline, and stores
    // each report found, announced through onStored. Without `only`, every photo of the
    // sheet, and only the first time; with it, those files, always. A scan stops at the
    // next file once the Library is gone. Returns at once.
    void scan(const std::optional<QStringList> &only);

    // Takes over what an earlier sheet of the same folders found: the reports of the
    // photos this sheet holds, and whether its scan had begun.
    void inherit(const CredentialsScan &earlier);

    std::function<void(int photo)> onStored; // main thread: the photo's report was stored

private:
    void store(const QString &file, const Provenance::Report &report);

    const Library &m_sheet;
    const LibraryServices &m_services;
    QHash<QString, Provenance::Report> m_reports;
    bool m_begun = false;
};
