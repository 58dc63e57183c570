/*
 * Gives keyword tests a settings object, a temporary folder and a store whose callbacks write to
 * lists the tests can inspect. The store pointer is null until makeStore runs, so a test calls
 * that first. Whatever then reaches the add or drop callback lands in the matching list as an
 * Applied value, compared field by field with the expected one.
 */
#pragma once

#include "Korvelo/MetadataWindows/Keywords/KeywordStore.h"
#include "Platform/Settings/Defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A keyword store on settings in memory and a tree file in a temporary support folder,
// with `add` and `drop` recording what the panels hand them.
class KeywordStoreFixture : public testing::Test
{
public:
    struct Applied
    {
        QStringList keywords;
        std::optional<QString> hierarchy;
        QStringList paths; // drops only
        friend bool operator==(const Applied &, const Applied &) = default;
    };

protected:
    // Only forms the path; nothing here creates the support folder or the file.
    QString treeFile() const { return folder.filePath(QStringLiteral("support/StructuredKeywords_UTF-8.txt")); }

    // A second call replaces the store, so earlier references to it dangle, but settings and
    // recorded calls carry over.
    KeywordStore &makeStore(const QString &file = {})
    {
        store = std::make_unique<KeywordStore>(settings, file.isEmpty() ? treeFile() : file);
        store->add = [this](const QStringList &keywords, const std::optional<QString> &hierarchy) {
            added.append({keywords, hierarchy, {}});
        };
        store->drop = [this](const QStringList &keywords, const std::optional<QString> &hierarchy,
                             const QStringList &paths) { dropped.append({keywords, hierarchy, paths}); };
        return *store;
    }

    // Members are destroyed in reverse order, so the store goes before the settings and the
    // folder.
    QTemporaryDir folder;
    Defaults settings;
    std::unique_ptr<KeywordStore> store;
    QList<Applied> added;
    QList<Applied> dropped;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. "(none)" keeps a
// missing hierarchy distinct from an empty one.
inline void PrintTo(const KeywordStoreFixture::Applied &applied, std::ostream *out)
{
    *out << applied.keywords.join(QLatin1Char(',')).toStdString() << " / "
         << applied.hierarchy.value_or(QStringLiteral("(none)")).toStdString() << " / "
         << applied.paths.join(QLatin1Char(',')).toStdString();
}
