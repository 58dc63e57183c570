/*
 * Opens a sheet whose callbacks feed one shared record and whose edits go to the fixture's undo
 * stack, and reads back what a write left in sidecars, photos and backups.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryWritesFixture.h"

#include "tests/support/TestFiles.h"

std::shared_ptr<Library> LibraryWritesTest::openWatched(const QStringList &folders)
{
    std::shared_ptr<Library> library = folders.isEmpty() ? open() : open(folders, false);
    watch(*library);
    library->setUndoStack(&m_stack);
    return library;
}

void LibraryWritesTest::watch(Library &library)
{
    // Each callback holds its own shared pointer to the record, so one that runs after the fixture
    // is gone still writes to a live object.
    library.onPhotoChanged = [watch = m_watch](int photo) { watch->changed.append(photo); };
    library.onError = [watch = m_watch](const QString &message) { watch->errors.append(message); };
    library.setOnSidecarWritten([watch = m_watch](const QString &file) {
        const std::scoped_lock guard(watch->lock);
        watch->written.append(file);
    });
}

XMP::Fields LibraryWritesTest::embeddedFields(const QString &photo)
{
    return XMP::read(IPTC::embeddedXMP(photo).value_or(QString()), ColorClasses::current());
}

QString LibraryWritesTest::sidecarText(const QString &sidecar)
{
    return QString::fromUtf8(TestFiles::contents(sidecar));
}

QString LibraryWritesTest::backupOf(const QString &path)
{
    return XMP::backupPath(path, Library::backupRoot());
}
