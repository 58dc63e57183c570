#pragma once

#include "Platform/Drives/Destination.h"
#include "Platform/Files/FileDescriptor.h"

#include <QString>

#include <optional>

// A destination opened for writing: the chosen folder reached one component at a time
// without following a link, its mark read through the descriptor and found to be the one
// it was given, on the file system it was chosen on. Folders below it are made, and files
// written, relative to that descriptor, so nothing that is renamed, swapped for a link or
// mounted on the way meanwhile redirects a write; and a run never creates the chosen
// folder itself: when it is missing, its drive is away. Movable; any thread.
class DestinationFolder
{
public:
    // Where a destination is, or why nothing is written to it.
    struct Location
    {
        enum class Found {
            here,     // at `folder`: its chosen place, or the same place on its drive mounted elsewhere
            away,     // no such folder: its drive is not plugged in
            unmarked,   // a folder at its place, on its drive, lacks the mark it was given
            another,    // a folder at its place, on its drive, carries another mark
            otherDrive, // a folder at its place without its mark is on another drive: its own is away
            copy,       // a folder at its place carries its mark on another file system: a copy of it
        };
        Found found = Found::away;
        // Where the destination is when `here`; else where it was expected.
        QString folder;
        // Whether a folder there carries a mark, its own or another's. One that carries
        // none may be the chosen folder that lost its mark: the user may choose it again.
        bool marked = false;

        bool isHere() const { return found == Found::here; }
        // Why nothing is written to `expected` now, in words a user acts on: "Waiting for
        // NAME: ...". Empty when it is here.
        QString problem(const Destination &expected) const;
    };

    // Where `expected` is now: its chosen folder when that is it, else the same place
    // below any other local mount that is its drive (found by the mark, confirmed by the
    // file system's id). A stat and a small file's read per mount looked at.
    static Location locate(const Destination &expected);
    // Opens `expected` where it is now; none, with `where` telling why, when it is not.
    static std::optional<DestinationFolder> open(const Destination &expected, Location *where = nullptr);

    // Where the folder is now.
    const QString &path() const { return m_path; }
    // Whether its path still leads to the folder opened: false once its drive was pulled
    // out or unmounted (what is written through the descriptor then lands on a drive the
    // user no longer sees), or the folder moved.
    bool isStillThere() const;
    int descriptor() const { return m_folder.get(); }

    // A file's place in the destination: its folder, open, and the file's two paths.
    struct Place
    {
        FileDescriptor folder;
        QString path;  // through the folder's descriptor (through()): what is written to
        QString shown; // below the destination's folder as it is now: what the user is told
    };

    // The place of `relativeFile` ("Job/Day 1/IMG_0001.CR3"), its missing folders made
    // as openBelow() makes them. Sets `error` to 0 or the errno value.
    Place place(const QString &relativeFile, int &error) const;

    // Makes the missing folders of `relative` ("Job/Day 1", or empty for the folder
    // itself) below the destination, each by its name inside the one above, flushing each
    // parent whose entries changed, and opens the deepest. A link on the way gives ELOOP.
    // Sets `error` to 0 or the errno value; the descriptor is closed on failure.
    FileDescriptor openBelow(const QString &relative, int &error) const;
    // A path to `name` in the folder open as `folder` that resolves through the
    // descriptor itself ("/proc/self/fd/N/name"), for calls that take paths: what they
    // write lands in that very folder.
    static QString through(const FileDescriptor &folder, const QString &name);

private:
    DestinationFolder(QString path, FileDescriptor folder);

    QString m_path;
    FileDescriptor m_folder;
};
