#pragma once

#include "Korvelo/DeliveryWindows/EmailSettings.h"
#include "KorveloCore/Delivery/MailAccount.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

// The e-mail dialog: who the chosen photos go to, subject and message, the pictures' size
// and quality, watermark, one e-mail per photo, and whether they leave from the saved
// account or open as a new message in the desktop's mail app. The account editor takes the
// form's place while the user sets the account up. The dialog sends nothing itself: Send or
// Make Email stores the settings, closes and hands them to `go`; Cancel stores nothing.
//
// Main thread only.
class EmailView : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(const EmailSettings &settings)>;

    EmailView(const EmailSettings &settings, const std::optional<MailAccount> &account, int count,
              std::function<void()> close, Go go, QWidget *parent = nullptr);

    const EmailSettings &settings() const { return m_settings; }
    const std::optional<MailAccount> &account() const { return m_account; }
    bool editingAccount() const { return m_editor != nullptr; }

    // Whether the saved export job has a watermark to put on: words, else a logo file
    // that still exists. Its own on/off switch plays no part.
    static bool hasWatermark();
    // Drops a watermark there is none of, then stores the settings.
    void keep();

private:
    QWidget *form();
    QWidget *fromRow();
    QWidget *picturesRow();
    QWidget *buttonsRow();
    bool sending() const;
    void editAccount();
    void accountEdited(const std::optional<MailAccount> &account);
    void lookUpCredential();
    void refresh();
    void confirm();

    EmailSettings m_settings;
    std::optional<MailAccount> m_account;
    // Whether the account's app password or Google token is in the keyring; unknown until
    // the keyring answers.
    std::optional<bool> m_hasCredential;
    int m_count;
    std::function<void()> m_close;
    Go m_go;
    QWidget *m_form;
    QPointer<QWidget> m_editor;
    QComboBox *m_from;
    QPushButton *m_editAccount;
    QLineEdit *m_to;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
    QLineEdit *m_longEdge;
    QSlider *m_quality;
    QCheckBox *m_watermark;
    QCheckBox *m_separate;
    QLabel *m_warning;
    QLabel *m_explanation;
    QPushButton *m_main;
};
