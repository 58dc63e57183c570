#pragma once

#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "Platform/Errors/Error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The settings of Photo Mechanic 6, another firm's photo browser, read from its
// preferences database so that its users can take them over: the raw key-value table,
// typed readers of its value forms, and the few settings that have a counterpart here.
// A plain value, made by load(); any thread.
struct PM6Settings
{
    // Preference key to the stored value's bytes (the first byte tells the form).
    QHash<QString, QByteArray> raw;

    // ~/Library/Preferences/<id>/<id>.prefsdb, <id> being Photo Mechanic 6's application
    // identifier: where a Mac keeps it, and where a home folder carried over from a Mac
    // still has it.
    static QString defaultPath();

    class LoadError : public Korvelo::Error
    {
    public:
        enum class Reason {
            Missing,     // no file at the path (Photo Mechanic 6 was never used here)
            Unreadable,  // the file or a temporary copy can't be read or written
            Damaged,     // not an SQLite database, or a damaged one
            NotSettings, // a database without Photo Mechanic's key-value table
        };
        LoadError(Reason reason, const QString &sentence)
            : Korvelo::Error(sentence)
            , m_reason(reason)
        {
        }
        Reason reason() const { return m_reason; }

    private:
        Reason m_reason;
    };

    // Reads the database at `path`. It is opened read-only only to take a consistent copy
    // through SQLite's backup interface (a file copy could catch Photo Mechanic halfway
    // through a write); the table is read from that copy in the temporary folder, which is
    // removed again. Rows without a key or with an empty value are left out; a later row
    // replaces an earlier one of the same key. Only a stored table is read, never a view
    // or virtual table that computes its rows, and within bounds far past any real
    // preferences (the file's size, rows, bytes and time), else NotSettings. Throws
    // LoadError.
    static PM6Settings load(const QString &path);

    // ---- Typed values: none when the key is missing or the value has another form --------

    // The text of a text value (tag 7, an LEB128 byte count, UTF-8 bytes); "" and
    // "(undefined)" come back as they are.
    std::optional<QString> string(const QString &key) const;
    // Like string(), but "" and "(undefined)" (an unset text) are none too.
    std::optional<QString> text(const QString &key) const;
    // One byte, 1 false or 2 true.
    std::optional<bool> boolValue(const QString &key) const;
    // One byte from 128 up: the byte minus 128.
    std::optional<int> intValue(const QString &key) const;
    // Tag 4 and a little-endian IEEE 754 double.
    std::optional<double> doubleValue(const QString &key) const;

    // ---- Settings with a counterpart here --------------------------------------------------

    // The code-replacement delimiter, when it is one this program offers.
    std::optional<QString> codeDelimiter() const;
    // The eight colour-class names in class order, when all eight are set.
    std::optional<QStringList> colorClassNames() const;
    // The thumbnail label lines that are set, in order.
    QStringList thumbnailLabels() const;
    // The general metadata template and the ingest dialog's one, loaded from the XMP
    // packets the settings hold; none when unset.
    std::optional<MetadataTemplate> metadataTemplate() const;
    std::optional<MetadataTemplate> ingestTemplate() const;
};
