#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The template-variable engine: fills tokens written in braces ("{model}", "{datesort}",
// "{caption:0,40}") in a text for one photo. A name it does not know stays in the text as
// typed.
//
// Threads: every function may run on any thread, several at a time. The tables are built
// once, on first use, and never change.
namespace Variables {

// ---- Vocabulary ---------------------------------------------------------------------------

// Short names users may type for variables ("mn" for "month"); replaced once, never
// looked up again.
const QHash<QString, QString> &aliases();
// Names that give the empty text, rather than staying as typed, when the photo lacks the fact.
const QSet<QString> &exifOnly();

// A titled group of the variables that menus and panels offer for insertion.
struct CatalogueGroup
{
    QString title;
    QStringList names;
    friend bool operator==(const CatalogueGroup &, const CatalogueGroup &) = default;
};

const QList<CatalogueGroup> &catalogue();
// The catalogue as the ingest window offers it: eight of its groups, some cut down.
QList<CatalogueGroup> ingestCatalogue();

// Variable name to the IPTC field whose value it gives.
const QHash<QString, QString> &iptcVariables();
// IPTC date-part name to the date keyword it formats ("iptcyear4" to "year4").
const QHash<QString, QString> &iptcDateParts();
// The names of the user's own variables, kept in the settings, in the panel's order.
const QStringList &userKeys();

} // namespace Variables
