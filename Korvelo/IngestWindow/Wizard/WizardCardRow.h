#pragma once

#include "Korvelo/IngestModel/Sources/IngestSource.h"

#include <QFrame>

class ElidedLabel;
class IngestModel;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The tile of one card or folder in the wizard's cards step: what was found and how much
// is new, where it goes, the owners of its cameras and its off-date photos; during and
// after a run its progress and verdict. Keeps nothing of its own: show() redraws it from
// the source and the model.
//
// Thread: main thread.
class WizardCardRow : public QFrame
{
    Q_OBJECT

public:
    WizardCardRow(IngestModel &model, QWidget *parent = nullptr);

    // Redraws the tile for `source` (the cards step calls it on every change of the model).
    void show(const IngestSource &source);
    QString url() const { return m_source.url; }

signals:
    // "Eject" was pressed for the card mounted at `url`.
    void ejectRequested(const QString &url);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QWidget *topLine();
    void showStatus();
    void showCameras();
    void showOffDates();
    void showMissing();

    IngestModel &m_model;
    IngestSource m_source;
    QCheckBox *m_selected = nullptr;
    QLabel *m_icon = nullptr;
    ElidedLabel *m_name = nullptr;
    QLabel *m_counts = nullptr;
    ElidedLabel *m_destination = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_statusDetail = nullptr;
    QPushButton *m_eject = nullptr;
    QWidget *m_cameras = nullptr;
    QStringList m_cameraKeys; // the serials and labels shown, so typing isn't interrupted
    QWidget *m_offDates = nullptr;
    QString m_offDateKey;
    QLabel *m_missing = nullptr;
};
