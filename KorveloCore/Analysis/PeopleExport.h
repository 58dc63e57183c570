#pragma once

#include "KorveloCore/Analysis/KnownPerson.h"
#include "KorveloCore/Analysis/PeopleGrouper.h"
#include "KorveloCore/Analysis/PhotoFaces.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A people file: the named people of one project, each with the embeddings of a few of its
// best faces, so the next project can recognise them. JSON, pretty-printed with sorted
// keys: {"app": "Korvelo", "people": [...], "version": 1}, all three required to read.
struct PeopleExport
{
    static inline const QString extension = QStringLiteral("kvpeople");

    QString app = QStringLiteral("Korvelo");
    int version = 1;
    QList<KnownPerson> people; // by name, code-point order

    // The named people (names trimmed; people of one name together), each with the
    // embeddings of at most `each` of its faces, highest show score first. People whose
    // faces carry no embedding are left out.
    static PeopleExport make(const QList<PeopleGrouper::Person> &persons, const QHash<QString, PhotoFaces> &photos,
                             int each);
    // The known people with an import folded in: an imported name replaces a known one of
    // the same letters in any case; the result sorted by name, case aside.
    static QList<KnownPerson> merged(const std::optional<QList<KnownPerson>> &known,
                                     const QList<KnownPerson> &imported);

    QByteArray toJson() const;
    // None unless the bytes hold an object with the three keys of the right types.
    static std::optional<PeopleExport> fromJson(const QByteArray &bytes);
};
