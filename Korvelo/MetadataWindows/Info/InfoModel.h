#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/MetadataWindows/CullChoice.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The state behind the Info window: a fixed run of photos, the one shown, its IPTC values
// and cull values as edited, and what was last loaded or saved, so that only what the
// user changed is written. It does no file work: reading, writing, the template, pictures
// and variable contexts are actions the main window controller hands it.
//
// Every index handed to an action is the photo's index in the sheet's Library, never a
// position in items(). The actions are called on the main thread and return at once;
// `save` queues its write, and failures reach the user through the main window's banner,
// never this model.
//
// Thread: main thread only.
class InfoModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int k READ k NOTIFY kChanged)
    Q_PROPERTY(QString lastEdited READ lastEdited WRITE setLastEdited NOTIFY lastEditedChanged)

public:
    // Field id ("Description/Caption", "City (Contact)") to text; missing and empty are alike.
    using Values = QMap<QString, QString>;
    // Field id to its new text; none removes the field.
    using Changes = QMap<QString, std::optional<QString>>;

    struct Item
    {
        int index;   // in the sheet's Library
        Photo photo; // as it stood when the window opened
    };

    struct Read
    {
        Values fields;
        Photo photo; // its rating, colour class and tag are shown
    };

    // Actions. read: the photo's values and record (empty values once the sheet is gone).
    // save: writes the changes and, of the cull values, only those the choice holds and the
    // photo has not already, expanding variables and codes for that photo; queued, returns
    // at once.
    // applyTemplate: the changes the global template makes to the values, nothing written.
    using ReadAction = std::function<Read(int index)>;
    using SaveAction = std::function<void(int index, const Changes &changes, const CullChoice &cull)>;
    using ApplyTemplateAction = std::function<Changes(const Values &values, int index)>;
    using ThumbAction = std::function<QImage(const QString &url)>;
    using OrientationAction = std::function<std::optional<int>(const QString &url)>;
    using ContextAction = std::function<std::optional<Variables::Context>(int index)>;
    using IndexAction = std::function<void(int index)>;

    // `items` is never empty; `start` is a position in it. Loads the start photo.
    InfoModel(QList<Item> items, int start, ReadAction read, SaveAction save, ApplyTemplateAction applyTemplate,
              ThumbAction thumb, QObject *parent = nullptr);

    ReadAction read;
    SaveAction save;
    ApplyTemplateAction applyTemplate;
    ThumbAction thumb;
    OrientationAction orientation = [](const QString &) { return std::optional<int>(); };
    ContextAction context = [](int) { return std::optional<Variables::Context>(); };
    IndexAction upload; // absent: no upload button
    IndexAction onShow; // told of each photo moved to
    // Asks "Save to All"; Alert::runModal on the active window unless replaced (tests).
    std::function<int(const Alert &)> alertRunner;
    // Hands the text being typed to the values before they are compared; clears the
    // keyboard focus of the active window unless replaced.
    std::function<void()> endEditing;

    const QList<Item> &items() const { return m_items; }
    int k() const { return m_k; }
    const Item &shown() const { return m_items.at(m_k); }

    // Every edit of a field makes it one that "Save to All" writes to each photo, even
    // where the result is the shown photo's own text: the others may not have it.
    const Values &values() const { return m_values; }
    // Replaces every field at once (a paste): all of them are set.
    void setValues(const Values &values);
    void setValue(const QString &field, const QString &text);
    // Sets the fields a template or Preset-Snapshot names, a removal as an empty text.
    void applyChanges(const Changes &changes);

    const QString &lastEdited() const { return m_lastEdited; }
    void setLastEdited(const QString &field);

    // The cull values as edited; none is "Leave alone".
    const CullChoice &cull() const { return m_cull; }
    void setCull(const CullChoice &cull);
    // The user picked an item of the `field` picker; the pickers now show `cull`. A value
    // picked counts for "Save to All" even when the shown photo has it already: the others
    // may not.
    void pickCull(const CullChoice &cull, CullChoice::Field field);
    // Each value `picked` holds, as if picked in its picker (a template's).
    void pickCulls(const CullChoice &picked);

    // Reads the shown photo into both the edited and the loaded values.
    void load();
    // Moves by `offset`, saving first when asked; past either end only beeps.
    void go(int offset, bool saving);
    // The arrow keys' move: past either end only beeps; with unsaved changes it first asks
    // whether to save them (unless `saving`, the Ctrl+arrow move), and stays on Cancel.
    void step(int offset, bool saving = false);
    // Before the window goes (the program quitting): with unsaved changes, asks whether to
    // save them, as a text editor does. False on Cancel: the window must stay.
    bool mayClose();
    // Fills the form from the global template through `applyTemplate`; nothing is saved.
    void fillFromTemplate();
    bool hasChanges() const;
    // Saves the shown photo's changes (nothing when there are none).
    void commit();
    // After the user confirms, writes the shown changes to every photo of the run.
    void commitToAll();

    // The compared fields whose text differs from the one loaded: the new text, or none
    // where it was emptied.
    Changes changeSet() const;
    // What "Save to All" hands each photo's save: the fields changed and those set, whatever
    // the shown photo has. Each photo's write compares them with that photo's own text and
    // changes only what differs.
    Changes changesForAll() const;
    // What Save to All writes to the photo at `index`: `changes`, with each field the
    // template filled made from the photo's own values.
    Changes changesFor(int index, const Changes &changes) const;
    // The cull values chosen that differ from the loaded ones; a value left alone is no change.
    CullChoice cullChanges() const;
    // The cull values "Save to All" hands each photo's save: those changed and those picked,
    // whatever the shown photo has. The save compares them with that photo's own values and
    // writes only where they differ.
    CullChoice cullForAll() const;

    // The text for an empty "Date Created" of that photo: its capture time when the setting
    // "fillDateCreated" is on and the photo has one; none otherwise.
    std::optional<QString> capturedFill(int index, const std::optional<QString> &current) const;

    // The fields that are compared and written: the IPTC fields in table order (less
    // "Contact Info"), then the contact parts.
    static const QStringList &comparedFields();

    // A "Date Created" text as a moment: its first 19 characters after blanks (not line
    // breaks) are trimmed, read in the local zone; whatever follows is ignored.
    static std::optional<QDateTime> readDate(const QString &text);
    // "yyyy-MM-dd'T'HH:mm:ss" in the local zone: how "Date Created" is written.
    static QString iptcDate(const QDateTime &moment);
    // The user's medium date and time: how a date is shown.
    static QString shownDate(const QDateTime &moment);

    // Every field of one photo, copied in one Info window and pasted in this or a later
    // one; also the contact sheet's metadata snapshot. In memory for the run only.
    static std::optional<Values> &clipboard();

    static inline const QString captionField = QStringLiteral("Description/Caption");
    static inline const QString dateCreatedField = QStringLiteral("Date Created");
    static inline const QString fillDateKey = QStringLiteral("fillDateCreated");

signals:
    void kChanged();
    void valuesChanged();
    void lastEditedChanged();
    void cullChanged();

private:
    void finishEditing();
    // "Save your changes to NAME?" before `before` ("quitting"); 0 Save, 1 Don't Save,
    // otherwise Cancel.
    int askToSave(const QString &before);
    // The loaded cull values after `written` reached the photo.
    void keepWritten(const CullChoice &written);
    // The compared fields `included` names, each with its text or none where it is empty.
    Changes changesOf(const std::function<bool(const QString &field)> &included) const;

    QList<Item> m_items;
    int m_k;
    Values m_values;
    QString m_lastEdited = captionField;
    CullChoice m_cull;
    Values m_original;
    CullChoice m_originalCull{0, 0, false};
    // The pickers used on the shown photo since it was loaded or saved.
    QList<CullChoice::Field> m_picked;
    // The fields set since then: typed, filled by a template or snapshot, or pasted.
    QSet<QString> m_setFields;
    // The fields the template filled since then, with what it gave the shown photo. While
    // a field still holds that, Save to All gives each photo what the template makes of
    // the photo's own value (a caption prefixed or appended to, a list added to).
    Changes m_fromTemplate;
};
