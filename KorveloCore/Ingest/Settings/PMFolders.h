#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// The folder options of the single-window ingest, modelled on the ingest dialog of
// another firm's photo browser that many users come from: where the copies go under the
// destination (straight in, a dated folder, a named folder, or dated then named), the
// folder-name template, a folder sequence number per disk, and how much of each card's
// own folder structure is kept. A plain value; never written to a file.
struct PMFolders
{
    // How the card's own folders are reproduced; the planner applies it.
    enum class SourceStructure { ignore, keepNames, preserve };
    // Where the copies go; named and datedNamed use the folder-name template.
    enum class CopyInto { direct, dated, named, datedNamed };

    SourceStructure structure = SourceStructure::ignore;
    CopyInto copyInto = CopyInto::direct;
    QString folderName = {}; // tokens in braces, see fill
    int sequenceStart = 1;   // of the first source
    int sequenceDigits = 2;
    bool mergeDisks = true;  // one folder and one sequence number for every source
    bool diskFolderOnlyForSeveral = false;
    bool photoDates = false; // date tokens use the capture date rather than `today`
    // The ingest's day, fixed when the options are built so that one plan never straddles
    // midnight.
    QDateTime today = QDateTime::currentDateTimeUtc();

    bool operator==(const PMFolders &) const = default;

    // The display texts, which the settings store.
    static QString toString(SourceStructure structure);
    static std::optional<SourceStructure> structureFromString(const QString &text);
    static std::array<SourceStructure, 3> allStructures();
    static QString toString(CopyInto copyInto);
    static std::optional<CopyInto> copyIntoFromString(const QString &text);
    static std::array<CopyInto, 4> allCopyInto();
    static bool needsName(CopyInto copyInto);

    // The job folder's path under a destination, levels joined by "/"; may be empty.
    QString top(const QString &job, const std::optional<QDateTime> &date, int source,
                const QMap<QString, QString> &iptc) const;
    // The folder-name template with its tokens filled in, codes expanded.
    static QString fill(const QString &folderTemplate, const QString &job, const QDateTime &date, const QString &iseq,
                        const QMap<QString, QString> &iptc);
    QString sequenceText(int source) const;

    static bool hasSequence(const QString &folderTemplate);
    bool usesSequence() const;
    // How far one ingest of `disks` sources advances the folder sequence.
    int sequenceUsed(int disks) const;

    struct Sequence
    {
        int start = 1;
        int digits = 2;
        bool operator==(const Sequence &) const = default;
    };
    static Sequence parseSequence(const QString &text);
    static QString advanceSequence(const QString &text, int by);
    static QString removingSequence(const QString &folderTemplate);

    // A date as "yyyy-MM-dd" in the current time zone.
    static QString isoDay(const QDateTime &date);
};
