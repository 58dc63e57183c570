#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The cameras the Cameras sheet edits: every camera with an owner, with the owner and
// label being typed, loaded once when the sheet opens and stored together on Save.
//
// Thread: main thread (reads and writes the camera store).
class CameraSheetRows
{
public:
    struct Row
    {
        QString id; // the serial number
        QString owner;
        QString label; // "Camera A"…
        friend bool operator==(const Row &, const Row &) = default;
    };

    // The owned cameras of the store, by owner, then by label; an owner that is not text,
    // or only blanks, is no owner.
    static CameraSheetRows load();
    explicit CameraSheetRows(QList<Row> rows) : m_rows(std::move(rows)) {}

    const QList<Row> &rows() const { return m_rows; }
    // A row's owner as typed; moves it to the owner's first free letter when another of
    // the owner's cameras already has its letter.
    void setOwner(const QString &serial, const QString &owner);
    void setLabel(const QString &serial, const QString &label);
    // The letters offered to the row: at least A to F, as many as its owner has cameras,
    // and up to its own letter.
    QStringList letterChoices(const Row &row) const;
    // An owner without the spaces and tabs around it; other white space typed into a
    // name is the user's.
    static QString trimmed(const QString &text);
    // Why the rows can't be stored: two cameras of one owner with one letter.
    std::optional<QString> clash() const;
    // Writes every row's owner (when changed) and label to the store.
    void store() const;

private:
    void nextFreeLetter(const QString &serial, const QString &owner);

    QList<Row> m_rows;
};
