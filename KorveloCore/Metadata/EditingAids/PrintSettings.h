#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Defaults;

// How the chosen photos go on paper: a contact sheet of captioned cells, or proofs one to
// a page, each page with a header and a numbered footer. Kept as JSON data under
// "printSettings"; the print sheet and the settings import share this one reading of it.
struct PrintSettings
{
    static constexpr int minColumns = 1;
    static constexpr int maxColumns = 10;
    static constexpr int minRows = 1;
    static constexpr int maxRows = 12;

    bool proofs = false;
    int columns = 4;
    int rows = 5;
    QString caption = QStringLiteral("{filename}");
    QString header = QStringLiteral("{folder}");
    QString footer = QStringLiteral("Page {page}");
    bool applyCrop = true;

    bool operator==(const PrintSettings &) const = default;

    // The record in `json` when it holds all seven keys with their types; none otherwise.
    // Columns and rows come back within the sheet's ranges: a count below 1, stored by
    // hand, would leave no cell to put a photo in.
    static std::optional<PrintSettings> decode(const QByteArray &json);
    QByteArray encode() const;

    // The stored record, or all defaults when none can be read.
    static PrintSettings saved(const Defaults &settings);
    void save(Defaults &settings) const;
};
