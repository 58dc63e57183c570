#pragma once

#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Projects/BriefImport.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the New Project sheet holds while it is open, and everything worked out from it:
// the folder name, the delivery list, the summaries, the parts of an imported reply and
// whether the project is ready to create. A copyable value without widgets, so the
// naming rules can be checked without a window.
//
// Folders are absolute paths. Every derived value is worked out when asked; nothing is
// cached, so it always follows the latest edit.
struct NewProjectForm
{
    // One thing an imported reply filled in, for the user to tick once checked.
    struct ReplyPart
    {
        QString key;
        QString text;
        bool operator==(const ReplyPart &) const = default;
    };

    static inline const QString addDateKey = QStringLiteral("projectsAddDate");
    static inline const QString rootKey = QStringLiteral("projectsRoot");
    static inline const QString backupOnKey = QStringLiteral("projectsBackupOn");
    static inline const QString backupRootKey = QStringLiteral("projectsBackupRoot");
    static inline const QString makeCatalogKey = QStringLiteral("projectsMakeCatalog");
    static inline const QString catalogRootKey = QStringLiteral("projectsCatalogRoot");

    QString name = {};
    QDateTime firstDay = QDateTime::currentDateTimeUtc();
    // The first day came from the user, a reply or the edited project: a date guessed
    // from the cards must not replace it.
    bool dateTouched = false;
    qint64 days = 1;
    bool addDate = true;
    QString dateStyle = QStringLiteral("dmy"); // "dmy" or "iso"
    std::optional<QString> root = {};
    bool backupOn = true;
    std::optional<QString> backupRoot = {};
    std::optional<QString> error = {};
    bool makeCatalog = true;
    std::optional<QString> catalogRoot = {};
    // Why no catalogue can be made here; fixed when the sheet is made.
    std::optional<QString> catalogUnavailable = {};
    // One collection (photos) or sorting folder (video) per line; "Day 2" starts a day.
    QString delivery = {};
    std::optional<BriefImport::Reply> reply = {};
    QSet<QString> confirmed = {};
    bool collectionsOpen = false;
    std::optional<Project> editing = {};
    bool video = false;
    // Absent: the usual folders.
    std::optional<FolderPlan> folderPlan = {};
    std::optional<QString> nudge = {};

    // A new project's starting values from the user's settings: the date style, whether
    // to add the date, back up and make a catalogue (a value that is not a Boolean counts
    // as on), and the projects and backup folders (only when the folder is there now),
    // with the reason no catalogue can be made.
    static NewProjectForm fromSettings();
    // A folder kept in the settings under `key`, while it is there: a drive that is not
    // plugged in, or a value of another type, gives none.
    static std::optional<QString> storedFolder(const QString &key);
    // The settings' catalogue folder when it exists, else the Pictures folder's
    // "Lightroom"; nullopt without a Pictures folder.
    static std::optional<QString> defaultCatalogRoot();
    // The shoot day of the mounted cards: the newest of the last three files by name in
    // each DCIM folder, six hours back (a night's work counts to the day it began), as the
    // start of that local day. Reads every card: call it away from the main thread.
    static std::optional<QDateTime> cardsShootDate();
    // One line describing a folder plan: its parent folder and step words, split steps in
    // parentheses, joined by " › ".
    static QString summary(const FolderPlan &plan);

    QString trimmedName() const;
    // The project folder's name: the edited project's folder as it is, else made from
    // the name and the first day. May be empty.
    QString autoName() const;
    QStringList deliveryItems() const;
    QString sortingSummary() const;
    QString collectionsSummary() const;
    // A name that can't become a project: only dots or signs, control characters, or
    // too long for a folder. Nullopt when the name will do (an empty one included:
    // asking for it is the nudge's work).
    std::optional<QString> nameProblem() const;

    QList<ReplyPart> replyParts() const;
    QStringList unconfirmed() const;
    // Keeps the reply, with nothing ticked yet, and fills the form from it; a name
    // already typed and day counts outside 1 to 14 are kept.
    void applyReply(const BriefImport::Reply &reply);

    bool ready() const;
};
