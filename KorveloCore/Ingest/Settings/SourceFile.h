#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

// One file found on a card or in a source folder, as the card scanner read it. A plain
// value: every holder has its own copy.
struct SourceFile
{
    // The file on the card or in the source folder (absolute path), as shown: a name that
    // is not UTF-8 shows U+FFFD in place of its stray bytes.
    QString url;
    // Size in bytes; 0 when the file system gave none.
    std::int64_t size = 0;
    // Content modification date; the epoch when the file system gave none.
    QDateTime modified;
    // When the photo or clip was taken; equal to `modified` until a capture date is known.
    QDateTime captureDate;
    // The camera's model name; empty when the file names none.
    QString camera;
    // The serial key: the serial number, or "model:" and the model name; empty when
    // neither is known.
    QString serial;
    // The file carries the user-immutable flag (protected in the camera).
    bool locked = false;
    // `url` as the file system holds it, byte for byte; empty when it is `url`'s own
    // encoding. A card's names need not be UTF-8, and `url` can no longer name such a file,
    // or names another file whose name really holds U+FFFD.
    QByteArray nativePath = {};
    // A file of a photo that carries no capture date (the picture and its companions):
    // `captureDate` is only the file's date, which says nothing of when it was taken.
    // A clip whose container names no recording time is dated by its file.
    bool undated = false;

    // The extension exactly as on the card, without the point; empty when there is none.
    QString ext() const;
    // The file name without its extension.
    QString stem() const;
    // The path to open the file by: nativePath, else `url` encoded.
    QByteArray pathBytes() const;
    // The file's folder and name without extension, as bytes: what makes files one shot,
    // even where two names show alike.
    QByteArray shotKey() const;
    // The file's identity in the ingest ledger: serial, name, size and whole seconds of
    // `modified` since 1970 (cut toward zero), joined by "|".
    QString ledgerKey() const;
};
