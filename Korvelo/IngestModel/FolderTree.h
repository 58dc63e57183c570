#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The destination preview of an ingest: the folders that the planned copies make or fill,
// one row per folder in path order, with the folders the user left out marked. A plain
// value; two trees are equal when their root names and rows are.
struct FolderTree
{
    struct Row
    {
        QString path; // relative to the destination, "/"-separated
        QString name;
        int depth = 0;
        QString state; // "new" for a folder the copies make, "adds" for one that exists
        int photos = 0; // copies planned directly into the folder
        bool lastSibling = false;
        bool leftOut = false;
        bool ownBox = false;
        QList<bool> guides{};
        friend bool operator==(const Row &, const Row &) = default;
    };

    QString rootName;
    QList<Row> rows;
    friend bool operator==(const FolderTree &, const FolderTree &) = default;

    // The tree of the folders that `copies` (names relative to `root`) make or fill.
    // `context` is the number of existing entries a folder lists beside the new ones;
    // this first tree lists none. Any thread.
    static FolderTree build(const QString &root, const QStringList &copies, const QSet<QString> &leftOut,
                            int context);
    // Whether the folder of `name`, or a folder above it, is left out.
    static bool isLeftOut(const QString &name, const QSet<QString> &leftOut);
};
