#pragma once

#include "Korvelo/ContactSheet/Library/Library.h"
#include "KorveloCore/Metadata/XMP.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Contact-sheet folders made of real files: RAW files are short files with a RAW
// extension (the scanner goes by name), sidecars are written by the metadata engine's own
// patcher, and capture dates travel in the sidecars' exif:DateTimeOriginal, which the
// capture-time stand-in below reads.
class LibraryTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString folder() const { return m_folder.path(); }
    // A file in the folder (or a subfolder, made as needed) with `bytes`.
    QString touch(const QString &name, const QByteArray &bytes = {});
    // A sidecar "stem.xmp" with the cull fields and, when given, a capture time
    // ("2024-06-15T10:00:00", UTC).
    QString sidecar(const QString &stem, const XMP::Fields &fields, const QString &captured = {});
    // A RAW photo "stem.CR3" with its sidecar.
    QString raw(const QString &stem, const XMP::Fields &fields = {}, const QString &captured = {});

    // A Library of the folder (or `folders`) once both background reads have arrived.
    std::shared_ptr<Library> open(bool recursive = false);
    std::shared_ptr<Library> open(const QStringList &folders, bool recursive);

    // Waits until every write queued on `library` before now has run and told the main thread.
    static void drainWrites(Library &library);

    // The file names of the visible photos in display order.
    static QStringList shownNames(const Library &library);
    // The index of the photo with that file name.
    static int indexOf(const Library &library, const QString &name);

    // The services with test fakes: capture dates and positions from sidecars.
    static LibraryServices fakes();

private:
    QTemporaryDir m_folder;
};
