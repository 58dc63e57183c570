/*
 * Runs the reference reader as a node process and turns each line of JSON it prints into a
 * Reading. read() passes all the paths to one run and reports trouble to gtest itself; summary()
 * then reduces a Reading to one line of text for a test to compare.
 */
#include "tests/support/ReferenceC2PA.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace ReferenceC2PA {

std::string Reading::summary() const
{
    // The error comes first: a reading that failed may have `active` false too, and would
    // otherwise pass for a file without a manifest.
    if (!error.isEmpty())
        return error.toStdString();
    if (!active)
        return "no active manifest";
    return (state + QStringLiteral(": ") + codes.join(u' ')).toStdString();
}

QList<Reading> read(const QStringList &paths)
{
    QProcess node;
    node.start(QStringLiteral("node"), QStringList{QStringLiteral(KORVELO_SOURCE_DIR "/tests/support/reference-c2pa-reader.mjs"),
                                                   QStringLiteral(KORVELO_C2PA_READER)}
                                           + paths);
    // The two minutes cover the whole run, not one file. A node that could not be started ends up
    // here as well, since waitForFinished() is then false.
    if (!node.waitForFinished(120000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        ADD_FAILURE() << "the reference reader did not run (scripts/install-deps.sh installs it): "
                      << node.readAllStandardError().toStdString() << node.errorString().toStdString();
        return {};
    }
    QList<Reading> readings;
    for (const QByteArray &line : node.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject found = QJsonDocument::fromJson(line).object();
        // A key absent from the line gives an empty list, as the other fields fall back to false
        // or empty text.
        const auto texts = [&found](const char *key) { return found[QLatin1String(key)].toVariant().toStringList(); };
        readings.append({found[QLatin1String("active")].toBool(), found[QLatin1String("state")].toString(), texts("codes"),
                         found[QLatin1String("error")].toString(), texts("successes"), texts("ingredients"),
                         found[QLatin1String("signer")].toString()});
    }
    // Readings carry no path and belong to their files by position alone, so one missing line
    // would shift those after it.
    EXPECT_EQ(readings.size(), paths.size()) << "the reference reader skipped a file";
    return readings;
}

} // namespace ReferenceC2PA
