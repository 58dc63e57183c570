#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The destination preview of an ingest: the folders under the destination that the
// planned copies make or fill, in the order a file manager lists them, each followed by
// its own subtree; a few folders already there beside them for orientation, the rest
// summed up in one "N more" row per level; and the folders the user left out marked. A
// plain value; two trees are equal when their root names and rows are.
struct FolderTree
{
    struct Row
    {
        enum class State {
            more,     // stands for `hidden` existing sibling folders not shown
            created,  // "new": needed by the copies and not on disk yet
            addingTo, // needed by the copies and already there
            existing, // there, receiving nothing: shown for orientation only
        };
        // A summary row's path: its parent's path and "/…", never a real folder's path.
        static inline const QString summaryTail = QStringLiteral("/…");

        QString path; // relative to the destination, "/"-separated
        QString name; // the folder's own name; "6 more" for a summary row
        int depth = 0; // the destination's children have depth 0
        State state = State::created;
        int hidden = 0; // of a summary row: how many folders it stands for
        int photos = 0; // files planned at or below the folder, sidecars not counted
        bool lastSibling = false;
        bool leftOut = false; // the folder or one above it is left out
        bool ownBox = false;  // the folder itself is left out
        QList<bool> guides{}; // per ancestor level, outermost first: a guide line goes on
        friend bool operator==(const Row &, const Row &) = default;
    };

    QString rootName;
    QList<Row> rows;
    friend bool operator==(const FolderTree &, const FolderTree &) = default;

    // The tree of the folders that `copies` (paths relative to `root`) make or fill, with
    // up to `context` existing folders listed before the first planned one of each level.
    // Reads the root and the planned folders only; existing folders are never descended
    // into. Unreadable folders count as empty. Any thread; no shared state.
    static FolderTree build(const QString &root, const QStringList &copies, const QSet<QString> &leftOut,
                            int context);
    // Whether a folder that holds the file `path` (its last component the file's name),
    // or a folder above it, is left out.
    static bool isLeftOut(const QString &path, const QSet<QString> &leftOut);
};
