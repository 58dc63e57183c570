#pragma once

#include "KorveloCore/Delivery/MailAccount.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The Email & Upload page: a summary of the outgoing mail account, which gives way to the
// account editor on "Set Up…" or "Change…", and the upload connections editor. Both
// editors belong to output and delivery, which stores the account, the connections and
// their passwords; the page stores nothing itself.
//
// Main thread only.
class EmailUploadPage : public QWidget
{
    Q_OBJECT

public:
    using AccountDone = std::function<void(const std::optional<MailAccount> &account)>;
    // The outgoing-account editor, started from `account`; it calls `done` with the account
    // that then applies (the one saved, the saved one read again after Cancel, none after
    // Remove Account). Unset: there is no editor and the button is disabled.
    static inline std::function<QWidget *(const std::optional<MailAccount> &account, AccountDone done)>
        makeAccountEditor;
    // The upload dialog's view in its settings form (saved connections and their editor,
    // no buttons that close it or send), on a model for no photos. Unset: left out.
    static inline std::function<QWidget *()> makeUploadConnections;

    // Reads the saved account once.
    explicit EmailUploadPage(QWidget *parent = nullptr);

    const std::optional<MailAccount> &account() const { return m_account; }
    bool editing() const { return m_editor != nullptr; }

    // "Gmail, signed in with Google", "Gmail", "iCloud Mail", "Other".
    static QString providerLabel(const MailAccount &account);

    // Shows the editor in place of the summary, and the summary again when it is done.
    void edit();
    void editorDone(const std::optional<MailAccount> &account);

private:
    QWidget *summary();
    void showSummary();

    std::optional<MailAccount> m_account;
    QVBoxLayout *m_accountArea;
    QPointer<QWidget> m_summary;
    QPointer<QWidget> m_editor;
};
