#pragma once

#include "Korvelo/FolderOrganiser/Step.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

namespace FO {

// The organiser's answers about one project's folders: a plain value that every organiser
// screen edits, that the preview and the folder plan are made from, and that presets keep
// as JSON. Every folder the answers describe is known by a key ("raws", "finals",
// "selects", "live", "eventFinals", the standard level keys, "step:<id>", "extra:<id>",
// "add:<parent key>:<index>"), which is what the editing rules take.
//
// Standard answers (custom false) get their levels from kind and the per-day,
// per-photographer and per-camera switches; a custom pathway gets them from steps.
struct Setup
{
    enum class Kind { event, wedding, simple };
    enum class Cards { all, pick, drive, mix };
    enum class BackupMode { after, together, none };

    // A folder the user added at the top of the project.
    struct Extra
    {
        QUuid id = {};
        QString name = {};
        QString what = {}; // one line beside it in the tree
        bool backup = true; // on the backup drive too
        QStringList kids = {};

        // What every extra's key starts with.
        static inline const QString keyPrefix = QStringLiteral("extra:");

        // "extra:" and the upper-case id.
        QString key() const;
        bool operator==(const Extra &) const = default;
    };

    // A place or a sort level offered for the Selects folder.
    struct Choice
    {
        QString key;
        QString label;
        bool operator==(const Choice &) const = default;
    };

    Kind kind = Kind::event;
    bool team = true;
    int days = 2; // read through dayCount()
    Cards cards = Cards::all;
    BackupMode backupMode = BackupMode::after;
    bool names = true;
    bool destExternal = false;
    bool perDay = true;
    bool perPerson = true; // counts only with team
    bool perCamera = true;
    bool selects = true;
    bool finals = true;
    QList<Extra> extras = {};
    QMap<QString, QString> words = {}; // the user's folder names by key
    QString selectsAt = {}; // not one of the places offered: the first place
    QStringList selectsBy = {};
    QStringList removed = {}; // standard folders taken out, each once
    QMap<QString, QStringList> inside = {}; // names added inside a folder, by its key
    bool custom = false;
    QList<Step> steps = {};
    bool parent = true;

    bool operator==(const Setup &) const = default;

    static const Setup &recommended();
    static const Setup &bigConference();
    static const Setup &blank();
    static const QMap<QString, QString> &defaultWords();
    // Keys whose folders are named from data.
    static const QStringList &fixedNames();
    // The most day folders any design makes.
    static constexpr int maxDays = 14;

    // days held to 1...maxDays: stored answers may hold any number.
    int dayCount() const;
    // The stored name trimmed of blanks when something is left, else the default name,
    // else the key itself.
    QString word(const QString &key) const;
    // The example name of day `day`'s folder, for an event whose first day is the 10th:
    // "Day 4 - 13th".
    QString exampleDayName(int day) const;
    // The parent key and index of an added folder's key; absent for any other key. The
    // index is not checked against the list.
    static std::optional<std::pair<QString, int>> added(const QString &key);

    // The keys of the photo levels, top first.
    QStringList chain() const;
    QList<Choice> selectsPlaces() const;
    QString selectsPlace() const;
    // The levels below the Selects folder's place, by which its picks can be sorted.
    QList<Choice> selectsSortChoices() const;
    QStringList selectsSort() const;
    std::optional<Step> step(const QString &key) const;
    bool canRename(const QString &key) const;
    QString whyFixed(const QString &key) const;
    bool canRemove(const QString &key) const;
    // What a rename field starts with; `shown` is the name the tree shows.
    QString renameValue(const QString &key, const QString &shown) const;
    // A name cleaned as the folder plan cleans names; nothing left, or an added-folder key
    // that names no folder, changes nothing.
    void rename(const QString &key, const QString &value);
    void remove(const QString &key);
    // Adds "New Folder" inside the folder and returns the new folder's key.
    QString addInside(const QString &key);
    // The folder names of a pasted list, one a line whatever the line ends (a client's list
    // may come from any system), each cleaned as a folder name is (FolderPlan::safe); lines
    // that leave nothing go.
    static QStringList pastedNames(const QString &text);
    // The same answers as a custom pathway; a custom pathway as it is.
    Setup toCustom() const;

    // The plan ingest follows, always made from the custom-pathway form.
    FolderPlan folderPlan() const;
    // A stored plan read back as a custom pathway; step ids survive.
    static Setup fromPlan(const FolderPlan &plan);

    // The 21 keys, every one written and every one required on reading; any wrong shape
    // gives nothing rather than partial answers.
    QJsonObject toJson() const;
    static std::optional<Setup> fromJson(const QJsonValue &json);
};

} // namespace FO
