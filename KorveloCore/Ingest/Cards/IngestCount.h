#pragma once

#include <QString>
#include <QStringList>

// How many photos and videos some files of a card make, told by their extensions, and the
// words for them that the ingest windows, the plan, the notices and the log all use: "3
// photos", "2 videos", "1 photo and 2 videos". Sidecars and a clip's companions travel with
// their photo or clip and count as neither; any other file counts as a file. A plain value;
// any thread.
struct IngestCount
{
    int photos = 0;
    int videos = 0;
    int otherFiles = 0;

    static IngestCount of(const QStringList &paths);
    // The same for files that stay on a card, where sidecars left without their photo
    // count as files: a count of nothing would call the card safe to format.
    static IngestCount staying(const QStringList &paths);
    void add(const QString &path);
    IngestCount &operator+=(const IngestCount &other);

    int total() const { return photos + videos + otherFiles; }
    bool isEmpty() const { return total() == 0; }

    // "1 photo", "3 photos", "1 photo and 2 videos", "2 videos and 1 file" in the user's
    // digits; "0 photos" when empty. An adjective goes before the first noun, and serves
    // them all: "3 new photos and 2 videos".
    QString text(const QString &adjective = {}) const;
    // " was" for a single photo, video or file, " were" for more.
    QString verb() const;

    friend bool operator==(const IngestCount &, const IngestCount &) = default;
};
