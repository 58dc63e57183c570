#pragma once

#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// What a project ingest needs of the video ingest: which files of a card are clips that go
// to the project's video folders, and the project's register of camera letters and rolls.
// The application installs its implementation at launch; until one is installed no file
// goes to the video folders and every file is planned as a photo.
class VideoRolls
{
public:
    // A project's camera letters and rolls, as loaded from its folder. The settings
    // builder fills it on a worker; a run reserves its names when it starts.
    class Registry
    {
    public:
        virtual ~Registry() = default;
        // The camera's letter, giving a new camera the next free one.
        virtual QString letter(const QString &camera) = 0;
        // The card's roll for that letter: the one recorded for the card, else a new one.
        virtual QString roll(const QString &cardKey, const QString &letter) = 0;
        // Claims the letters and rolls given out here in the project folder's registry,
        // against every other ingest into that folder: false, with nothing written, when
        // another ingest gave one of them to another camera or card since this one was
        // loaded (the plan must be made again). Throws Korvelo::Error when the registry
        // can't be written.
        virtual bool reserve(const QString &projectFolder) const = 0;
    };

    virtual ~VideoRolls() = default;
    // The clips of `files` (a card's list, its root at `root`) that go to video folders.
    virtual QSet<QString> videoFiles(const QList<SourceFile> &files, const QString &root) const = 0;
    // The project's registry; an empty one when the project has none yet.
    virtual std::shared_ptr<Registry> load(const QString &projectFolder) const = 0;
    // The top folder of a project's videos.
    virtual QString root() const = 0;
    virtual QString cameraFolder(const QString &letter, const QString &model, const QString &serial) const = 0;
    // A stable key of a card from its camera text and clips.
    virtual QString cardKey(const QString &camera, const QList<SourceFile> &clips) const = 0;

    // The installed implementation, or null. Any thread.
    static std::shared_ptr<const VideoRolls> installed();
    static void install(std::shared_ptr<const VideoRolls> rolls);
};
