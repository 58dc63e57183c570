#pragma once

#include "Korvelo/IngestModel/Folders/FolderListings.h"
#include "Korvelo/IngestModel/IngestSettingsBuilder.h"

#include <QHash>
#include <QMap>
#include <QSet>

// One settings build of a project ingest: where each file of each chosen card goes in the
// project (days, batches, photographers, cameras, card visits, wedding cards, video rolls).
// Made and run on one thread (a worker); the callbacks it leaves in the settings hold
// snapshots only.
class ProjectSettingsBuild
{
public:
    ProjectSettingsBuild(const IngestSettingsBuilder::Input &input, const Project &project);
    IngestSettingsBuilder::Result run();

    // What the photo-folder callbacks need: fixed once the build has worked them out.
    struct Snapshot
    {
        Project project;
        bool photographerFirst = false;
        QMap<int, SourceFile> identity;    // card position → its main camera's first file
        QMap<QString, int> counters;       // batch key → number of its next new batch
        QMap<QString, QString> continued;  // batch key → existing batch folder
        QMap<QString, QString> notes;      // batch key → note typed for a new batch
        QMap<QString, QString> labels;     // serial → camera label
        QHash<int, FolderPlan::CardVisit> cardNumbers;
        QMap<int, QString> cardOwners;
        QMap<QString, QString> weddingCards; // "card|shoot" → card folder name
        bool dropParent = false; // the plan's parent folder is already in the destination
        bool rated = false;      // the plan sorts by in-camera stars

        const SourceFile &who(const SourceFile &file, int card) const;
        QString ownerOf(const SourceFile &file, int card) const;
        QString day(const QDateTime &date, const QString &owner) const;
        QString plainKey(const SourceFile &file, int card) const;
        QString batch(const std::optional<QString> &key) const;
        QString plainFolder(const SourceFile &file, int card) const;
        FolderPlan::Photo planPhoto(const SourceFile &file, int card, const QString &batch, int cardNumber) const;
        std::optional<QString> planPath(const std::optional<QStringList> &folders) const;
        std::optional<QString> planKey(const SourceFile &file, int card) const;
        QString planFolder(const SourceFile &file, int card) const;
        QString weddingFolder(const SourceFile &file, int card) const;
    };

private:
    void identifyCards();
    void countBatches(const std::function<std::optional<QString>(const SourceFile &, int)> &key);
    void labelSerials();
    void plain(IngestSettings &settings);
    void withPlan(IngestSettings &settings);
    void numberCards();
    void wedding(IngestSettings &settings);
    QStringList cardDirs(const QString &shoot);
    void videoRolls(IngestSettings &settings, IngestSettingsBuilder::Result &result);
    std::optional<QString> existingTarget(const QString &key);

    const IngestSettingsBuilder::Input &m_input;
    QStringList m_raws;
    FolderListings m_listings;
    std::shared_ptr<Snapshot> m_snapshot;
};
