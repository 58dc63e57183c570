#pragma once

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

class ColorClasses;
class Photo;
struct SequenceNumber;

namespace Variables {
struct Context;
}

// A prepared set of IPTC values (and optionally a rating, colour class and tag) that the
// photographer stamps onto photos: at ingest, from the contact sheet and when copying.
// Values may hold template variables and code-replacement codes, expanded per photo.
// Kept as JSON in the settings (the global template, the ingest's own, one per project)
// and saved as XMP files that carry Photo Mechanic's template switches, so a template
// made there loads with its meaning intact.
//
// A value type. Everything but applyToFile() is pure or reads the settings, and may run on any
// thread.
struct MetadataTemplate
{
    // How a template caption combines with one the photo already has.
    enum class CaptionMode { replace, prefix, append };
    static QString toString(CaptionMode mode); // "Replace", "Prefix", "Append"
    // Exact texts only, case and all.
    static std::optional<CaptionMode> captionModeFromString(const QString &text);

    // The values typed into the template, by IPTC field id; kept even when not applied.
    QMap<QString, QString> values;
    // The ids of the fields the template sets.
    QSet<QString> apply;
    // Fields whose new value is added to the photo's instead of replacing it.
    QSet<QString> append;
    CaptionMode captionMode = CaptionMode::replace;
    std::optional<qint64> rating;
    std::optional<qint64> colorClass; // 1 to 8, 0 for none
    std::optional<bool> tagged;

    friend bool operator==(const MetadataTemplate &, const MetadataTemplate &) = default;

    // Sets no field and no mark (unticked values don't count).
    bool isEmpty() const;

    // ---- Stored forms ------------------------------------------------------------------

    QJsonObject toJson() const;
    // None unless "values", "apply", "append" and "captionMode" are present with their
    // types and the optional keys have theirs.
    static std::optional<MetadataTemplate> fromJson(const QJsonObject &object);

    static const QString key;            // "metadataTemplate"
    static const QString ingestLocalKey; // "ingestLocalTemplate"
    // "projectTemplate:" / "projectApplyTemplate:" and the project folder's standardized path.
    static QString projectKey(const QString &folder);
    static QString projectApplyKey(const QString &folder);

    // The template kept under `key`, or an empty one when it is missing or doesn't decode.
    static MetadataTemplate stored(const QString &key);
    static void store(const MetadataTemplate &metadataTemplate, const QString &key);
    static MetadataTemplate global() { return stored(key); }
    static void setGlobal(const MetadataTemplate &metadataTemplate) { store(metadataTemplate, key); }
    static MetadataTemplate ingestLocal() { return stored(ingestLocalKey); }
    static void setIngestLocal(const MetadataTemplate &metadataTemplate) { store(metadataTemplate, ingestLocalKey); }

    // ---- Template files ----------------------------------------------------------------

    // The template as an XMP packet: the applied values as typed, Photo Mechanic's
    // switches and the program's list of appended fields.
    QString xmp() const;
    // A template read from a template file or any XMP packet.
    static MetadataTemplate load(const QString &xmp);
    // Takes over the rating, colour class, tag and caption switches of a packet, and drops
    // "Date Created" when the packet asks to leave the date alone.
    void readPM6Switches(const QString &xmp);
    // A template of one photo's non-blank IPTC values, with `base`'s caption mode and marks.
    static MetadataTemplate from(const QMap<QString, QString> &photoValues, const MetadataTemplate &base);

    // ---- Applying ----------------------------------------------------------------------

    // `context` with its IPTC values extended by the plain typed values (those without
    // variables), codes expanded, so variables elsewhere can refer to them.
    static Variables::Context withTyped(const Variables::Context &context, const QMap<QString, QString> &typed);

    // For every applied field, the value to write (none removes the field), given the
    // photo's current values; variables are expanded only with a context.
    QMap<QString, std::optional<QString>> changes(const QMap<QString, QString> &existing,
                                                  const Variables::Context *context) const;

    // Applies the template to one photo file: its IPTC values where the photo keeps them
    // (inside the file, or in the sidecar the folder's scan gives it), then the rating,
    // colour class and tag. A template whose applied values use {seqn} gives the photo
    // `seq`'s text and advances it. With `keepStars` a photo's own stars win over the
    // template's. Safety copies go under `backupRoot`. Throws XMP::WriteError; a failed
    // value write leaves the marks alone, but the sequence number has advanced.
    // Any thread; holds XMP::fileLock() throughout.
    void applyToFile(const QString &file, SequenceNumber &seq, const std::optional<QString> &backupRoot, bool keepStars) const;

    // Whether an applied value uses {seqn}, so each photo takes a number of its own.
    bool usesSequence() const;

private:
    void writeMarks(const Photo &photo, bool embeds, const std::optional<QString> &backupRoot, bool keepStars,
                    const ColorClasses &classes) const;
};
