#pragma once

#include "Korvelo/DeliveryWindows/UploadModel.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The upload dialog: a chooser of the saved connection and of what is sent, and an editor
// of one connection and its password. In the settings (`forSettings`) it only manages the
// connections: there is no photo count, Cancel or Upload.
//
// Main thread only.
class UploadView : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(const UploadConnection &connection, bool sendJPEGs)>;

    // Takes the model over.
    UploadView(UploadModel *model, std::function<void()> close, Go go, bool forSettings, QWidget *parent = nullptr);

    UploadModel &model() { return *m_model; }

    // "Name (SFTP)": the kind's short label.
    static QString entry(const UploadConnection &connection);
    // "user@host  →  /folder", the arrow part only with a folder.
    static QString summary(const UploadConnection &connection);

private:
    QWidget *chooser(bool forSettings);
    QWidget *editor();
    QLineEdit *field(const QString &name, const std::function<void(UploadConnection &, const QString &)> &apply);
    void editDraft(const std::function<void(UploadConnection &)> &edit);
    void refresh();
    void refreshChooser();
    void refreshEditor();
    // Save and Test light once the draft names a server.
    void showConnectionButtons(const UploadConnection &draft);

    UploadModel *m_model;
    std::function<void()> m_close;
    Go m_go;
    QStackedWidget *m_faces;
    QComboBox *m_connection;
    QPushButton *m_edit;
    QLabel *m_summary;
    QButtonGroup *m_send;
    QPushButton *m_upload = nullptr;
    QFormLayout *m_form;
    QLineEdit *m_name;
    QComboBox *m_kind;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_folder;
    QCheckBox *m_passive;
    QPushButton *m_delete;
    QPushButton *m_testConnection;
    QLabel *m_testOutcome;
    QPushButton *m_saveConnection;
};
