#pragma once

#include <QString>
#include <QVariantMap>

// What the settings writer the tests kill (defaults-writer-runner) stores: one setting,
// "state", rewritten generation after generation, its payload large enough that a write
// takes a while and telling its generation, so a file holding a mix of two reads as damaged.
namespace DefaultsGeneration {

inline QString payloadFor(qint64 generation)
{
    return QString(300000, QChar(char16_t(u'a' + generation % 26)));
}

inline QVariantMap stateFor(qint64 generation)
{
    return {{QStringLiteral("generation"), generation}, {QStringLiteral("payload"), payloadFor(generation)}};
}

} // namespace DefaultsGeneration
