#pragma once

#include <QWidget>

#include <functional>

class IngestModel;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WizardCardRow;

// Step 2 of the wizard: one tile per card or folder the ingest copies from, and the
// commands to add a folder, open the Cameras sheet and bring back hidden drives. Cards
// join by themselves as the model finds them.
//
// Thread: main thread.
class CardsStep : public QWidget
{
    Q_OBJECT

public:
    explicit CardsStep(IngestModel &model, QWidget *parent = nullptr);

    // Asks for a folder to copy from; none when cancelled. The window's is an open panel.
    std::function<std::optional<QString>()> chooseFolder;

    QList<WizardCardRow *> rows() const { return m_rows; }

signals:
    void camerasWanted();
    void ejectRequested(const QString &url);

private:
    void refresh();
    void addFolder();
    void showHiddenDrives();

    IngestModel &m_model;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<WizardCardRow *> m_rows;
    QPushButton *m_cameras = nullptr;
    QPushButton *m_hidden = nullptr;
};
