#pragma once

#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "KorveloCore/Photos/ColorClasses.h"

#include <QStringList>
#include <QUndoStack>

#include <mutex>

// A sheet whose writes are watched: the photos redrawn, the banners sent, the files
// reported written (from the write queue), and the window's undo stack.
class LibraryWritesTest : public LibraryTest
{
protected:
    struct Watch
    {
        QList<int> changed;
        QStringList errors;
        std::mutex lock; // guards written
        QStringList written;

        QStringList writtenFiles()
        {
            const std::scoped_lock guard(lock);
            return written;
        }
    };

    // The folder's sheet (or `folders`'), once read, wired to watch() and stack().
    std::shared_ptr<Library> openWatched(const QStringList &folders = {});
    void watch(Library &library);

    Watch &watched() { return *m_watch; }
    QUndoStack &stack() { return m_stack; }

    // The sidecar raw() writes for `stem`.
    QString xmpOf(const QString &stem) const { return folder() + QStringLiteral("/") + stem + QStringLiteral(".xmp"); }

    static XMP::Fields sidecarFields(const QString &sidecar)
    {
        return XMP::readFile(sidecar, ColorClasses::current());
    }
    // The cull fields in a photo file's own XMP.
    static XMP::Fields embeddedFields(const QString &photo);
    static QString sidecarText(const QString &sidecar);
    // Where the one-time safety copy of a file lies.
    static QString backupOf(const QString &path);

private:
    std::shared_ptr<Watch> m_watch = std::make_shared<Watch>();
    QUndoStack m_stack;
};
