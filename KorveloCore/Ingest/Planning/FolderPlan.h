#pragma once

#include "Platform/Errors/Error.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

// The folder structure of one project, the same on its main and its backup drive: an
// optional parent folder over every copied photo, an optional finals folder, further top
// folders, the ordered steps that sort photos into nested folders or set some aside,
// folders made inside chosen folders, and where the Selects folder goes.
//
// A plain value: copy it between threads freely. Every operation is a pure function of
// the plan and its arguments and never looks at the disk. A path is a list of folder
// names, outermost first, relative to the project root; callers join it under the root
// they mean.
struct FolderPlan
{
    // Thrown by fromJson; what() names what is wrong.
    class ReadError : public Korvelo::Error
    {
    public:
        using Korvelo::Error::Error;
    };

    struct Step
    {
        // A split kind sets the photos that match aside into one folder and ends their
        // path there; every other kind gives each photo one folder level.
        enum class Kind { date, day, batch, person, camera, card, locked, rated, jpeg };

        QUuid id = {};
        Kind kind = Kind::date;
        QString name = {}; // empty or blank: the kind's default name
        int dateStyle = 0; // date steps only; clamped to 0...4
        bool perStar = false; // rated steps only: one more level per star count

        static const std::array<Kind, 9> &allKinds();
        static QString toString(Kind kind);
        static std::optional<Kind> kindFromString(const QString &text);
        // The nine default folder names by kind ("Photographer", "Rated in camera", ...).
        static const QMap<Kind, QString> &defaultName();

        // The name, cleaned; the kind's default name when nothing usable is left.
        QString word() const;
        // "step:" and the upper-case id: how the plan's other fields refer to the step, so
        // it survives renaming and reordering.
        QString key() const;
        bool isSplit() const;

        QJsonObject toJson() const;
        static Step fromJson(const QJsonObject &json); // throws ReadError

        bool operator==(const Step &) const = default;
    };

    // What the plan needs to know of one photo.
    struct Photo
    {
        QDateTime captureDate = {};
        QString day = {};    // the project-day folder's name, such as "Day 2"
        QString owner = {};  // the photographer; may be empty
        QString batch = {};
        QString camera = {}; // the ingest's camera folder name; may begin with the owner
        int card = 0;
        int cardIngest = 1; // which visit of the card into the project: 1, 2, ...
        bool locked = false;
        int stars = 0;
        bool isJPEG = false;
    };

    struct CardVisit
    {
        int card = 0;
        int visit = 1;
        bool operator==(const CardVisit &) const = default;
    };

    QList<Step> steps = {};
    std::optional<QString> parent = {};
    std::optional<QString> finals = {};
    QStringList topFolders = {};
    // Keys: "parent", "finals", a top folder's name as written in topFolders, a step key.
    QMap<QString, QStringList> inside = {};
    QString selectsName = {}; // empty stands for "Selects"
    QString selectsAt = {};   // "top" or a step key
    QStringList selectsBy = {}; // step keys
    // Whether the ingest writes the backup drive together with the main one; no plan
    // operation reads it.
    bool backupTogether = false;
    // Card folders carry the photographer's name, camera folders begin with it.
    bool names = true;

    bool operator==(const FolderPlan &) const = default;

    // The one cleaning of every user-given text that becomes a folder name: what the
    // organiser stores and shows is what ingest makes. "/" and ":" become "-", a piece
    // between them that cleans to nothing goes, and the rest is cleaned as FileName::safe
    // cleans. Never empty: a name that cleans to nothing is `fallback`, so no level of a
    // path collapses.
    static QString safe(const QString &text, const QString &fallback = QStringLiteral("Untitled"));
    // The Selects folder's name: selectsName cleaned, "Selects" when it is empty or cleans
    // to nothing.
    QString selectsFolderName() const;

    QJsonObject toJson() const;
    static FolderPlan fromJson(const QJsonObject &json); // throws ReadError

    // The folder name a step gives a photo, not yet cleaned.
    QString name(const Step &step, const Photo &photo) const;
    // style: see the date styles of a date step.
    static QString date(const QDateTime &moment, int style);
    // The photo's path under every step.
    QStringList folders(const Photo &photo) const;
    // The path down to the folder that holds the first step of `kind`: the same for
    // every batch and card. Absent when the plan has no such step or a split step before
    // it takes the photo aside.
    std::optional<QStringList> folders(const Photo &photo, Step::Kind above) const;
    // Reads a card folder name made by a card step with `word`.
    static std::optional<CardVisit> cardVisit(const QString &name, const QString &word);
    // The Selects folder's path for a photo in the folder `photoIn` (names from the
    // project root down).
    QStringList selectsFolders(const QStringList &photoIn) const;
    // The project's fixed folders: parent, finals and top folders with their insides.
    QList<QStringList> projectFolders() const;
    // The folders to make inside the step folders of `alongside`, a path the plan made.
    QList<QStringList> ownFolders(const QStringList &alongside) const;
};
