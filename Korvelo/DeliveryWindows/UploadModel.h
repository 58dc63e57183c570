#pragma once

#include "KorveloCore/Delivery/UploadConnection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// What the upload dialog shows and edits: the saved connections, the chosen one, whether
// JPEGs or the original files go, and the connection being edited with its password.
// Every change the user makes is written at once (settings and keyring), so the dialog
// has nothing to save when it closes.
//
// Main thread only.
class UploadModel : public QObject
{
    Q_OBJECT

public:
    static inline const QString selectedKey = QStringLiteral("uploadSelected");
    static inline const QString sendJPEGsKey = QStringLiteral("uploadSendJPEGs");

    // What the last dialog left chosen, for an upload that asks nothing: the saved
    // connection "uploadSelected" names (none when it names none), and whether JPEGs go.
    static std::optional<UploadConnection> storedConnection();
    static bool storedSendJPEGs();

    // A selection that names no saved connection gives way to the first one, written back.
    explicit UploadModel(int count, QObject *parent = nullptr);

    int count() const { return m_count; }
    const QList<UploadConnection> &connections() const { return m_connections; }
    std::optional<QUuid> selected() const { return m_selected; }
    bool sendJPEGs() const { return m_sendJPEGs; }
    const UploadConnection &draft() const { return m_draft; }
    bool isEditing() const { return m_editing; }
    const QString &editingPassword() const { return m_editingPassword; }

    // The selected connection, when it is still saved.
    std::optional<UploadConnection> current() const;
    // Whether the draft is a saved connection (one that can be deleted).
    bool draftIsSaved() const;

    void select(const std::optional<QUuid> &id);
    void setSendJPEGs(bool on);
    // Typing in the editor; announces a change only when what the editor shows depends on
    // it (the kind: the port's placeholder and passive mode).
    void setDraft(const UploadConnection &draft);
    void setEditingPassword(const QString &password);

    // Edits the current connection; its stored password arrives from the keyring later.
    void editCurrent();
    void startNew();
    // Stores the draft (replacing its saved self in place, else at the end), its password
    // (an empty one leaves none) and selects it.
    void saveDraft();
    // Removes the draft's password and the connection, then selects the first remaining one.
    void deleteDraft();
    void cancelEditing();

    // Test Connection: the draft and the typed password tried the way an upload goes (a
    // small file sent into the draft's folder, as far as its levels hold no template
    // variable, then removed), on the global pool. The outcome arrives in testOutcome().
    void testDraft();
    bool isTesting() const { return m_testing; }
    // The last test's words while the editor shows: that the connection works, or why
    // uploads would fail, in the sentence the upload would say. None before a test.
    const std::optional<QString> &testOutcome() const { return m_testOutcome; }
    // The folder a test goes into: the typed folder's levels before the first that holds
    // a template variable, which only an upload fills.
    static QString testedFolder(const QString &typed);

signals:
    void changed();

private:
    void storeConnections(const QList<UploadConnection> &connections);
    void storeSelected(const std::optional<QUuid> &id);
    // A test still under way tells nothing once the editor shows another connection.
    void forgetTest();

    int m_count;
    QList<UploadConnection> m_connections;
    std::optional<QUuid> m_selected;
    bool m_sendJPEGs;
    UploadConnection m_draft;
    bool m_editing = false;
    QString m_editingPassword;
    bool m_testing = false;
    std::optional<QString> m_testOutcome;
    int m_test = 0; // counts the tests, so only the last one's outcome shows
};
