#pragma once

#include <QWidget>

#include <functional>

class JobControls;
class QCheckBox;
class QLabel;

// The export window's Content Credentials rows: the checkbox, which certificate signs (or
// that none is set up yet, so nothing can be signed), and the two ways to set one up: the
// user's own certificate and key, or this computer's test certificate. Either way the key
// goes to the keyring, which the rows say before asking it. Main thread only.
class ContentCredentialsRows : public QWidget
{
    Q_OBJECT

public:
    explicit ContentCredentialsRows(JobControls &controls, QWidget *parent = nullptr);

private:
    void chooseOwnCertificate();
    void useTestCertificate();
    // Runs a setting-up step that may ask the keyring, saying so first, and shows why it
    // failed, if it did.
    void setUp(const std::function<void()> &step);
    void showCertificate();

    JobControls &m_controls;
    QCheckBox *m_add;
    QLabel *m_signer;
    QLabel *m_outcome;
};
