#pragma once

#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the Rename Photos sheet edits: the name template, the Sequence switch and where the
// sequence starts, and the new stem of every photo made from them. The settings are read
// when the sheet opens and stored only when the user confirms; the model renames nothing.
//
// Thread: main thread only.
class RenameModel
{
public:
    using ContextOf = std::function<Variables::Context(int photo)>;

    static constexpr char templateKey[] = "renameTemplate";
    static constexpr char sequenceKey[] = "renameSequence";

    RenameModel(QList<Photo> photos, ContextOf context);

    const QList<Photo> &photos() const { return m_photos; }

    QString templateText;
    bool sequence = false;
    QString seqText; // where the sequence starts, "0001"

    // The template with "{seqn}" appended when Sequence is on and it names none.
    QString effectiveTemplate() const;
    // Whether the names carry the sequence number.
    bool usesSequence() const;
    // The start typed, or none when the text doesn't end in a number.
    std::optional<SequenceNumber> start() const;
    // A non-blank template and a start that ends in a number.
    bool valid() const;

    // One new stem per photo, in order, numbered from the start (the stored counter while
    // the start text is no number). No side effects.
    QStringList stems() const;

    // Stores the settings and moves the counter past the numbers used, and gives the stems
    // to rename with. A start left as read at opening takes its numbers from the counter as
    // it stands now, in one step against every other user of it, so numbers an ingest or
    // export used meanwhile are never given twice; a start the user typed is stored as
    // typed (moved past the numbers used when the names carry it).
    QStringList commit();

    // A start still as read at opening follows the stored counter when others move it, so
    // the list shows the numbers Rename will use; a typed start stays.
    void followCounter();

    // The start at 1 again, keeping its prefix and width; "1" when it is no number.
    void reset();

    // Preset-Snapshots of the kind "rename": the template and the Sequence switch, not the
    // start. A snapshot that is missing or doesn't read is ignored.
    void saveSnapshot(const QString &name) const;
    void loadSnapshot(const QString &name);

private:
    QStringList stemsFrom(SequenceNumber first) const;

    QList<Photo> m_photos;
    ContextOf m_context;
    QString m_seqTextAtOpening;
};
