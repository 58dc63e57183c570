#pragma once

#include "Korvelo/DeliveryWindows/MailAccountModel.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The mail account editor: provider, sender, and the Google sign-in (with the Google
// client it needs) or the app password the provider asks for, with a test e-mail, Save,
// Cancel and Remove Account. Shown in place of the e-mail dialog's form and of the
// settings page's account summary; `done` gets the account that then applies (the saved
// one, the stored one after Cancel, none after Remove Account).
//
// Main thread only.
class MailAccountView : public QWidget
{
    Q_OBJECT

public:
    using Done = std::function<void(const std::optional<MailAccount> &account)>;

    MailAccountView(const std::optional<MailAccount> &account, Done done, QWidget *parent = nullptr);

    MailAccountModel &model() { return *m_model; }

private:
    QWidget *googleRow();
    QWidget *googleClientRow();
    QWidget *notes();
    QWidget *buttons();
    QLineEdit *field(const QString &name, const std::function<void(const QString &)> &apply);
    void refresh();
    void cameBack();

    MailAccountModel *m_model;
    Done m_done;
    QFormLayout *m_form;
    QComboBox *m_provider;
    QLineEdit *m_name;
    QLabel *m_signedInAddress;
    QLabel *m_waiting;
    QPushButton *m_signIn;
    QPushButton *m_signOut;
    QPushButton *m_cancelSignIn;
    QWidget *m_googleRow;
    QLabel *m_clientNote;
    QLineEdit *m_clientID;
    QLineEdit *m_clientSecret;
    QWidget *m_clientSecretRow;
    QPushButton *m_keepClient;
    QLineEdit *m_address;
    QLineEdit *m_password;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QComboBox *m_security;
    QLabel *m_googleNote;
    QPushButton *m_appPasswordInstead;
    QLabel *m_help;
    QPushButton *m_open;
    QPushButton *m_googleInstead;
    QLabel *m_result;
    QPushButton *m_remove;
    QPushButton *m_test;
    QPushButton *m_save;
};
