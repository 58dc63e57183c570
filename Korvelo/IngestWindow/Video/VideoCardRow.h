#pragma once

#include "Korvelo/IngestModel/Video/VideoIngestModel.h"

#include <QFrame>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// One card or folder of clips in the video ingest window: its tick, camera and size; who
// filmed it and the roll folder it goes to; its progress; and, once its reports are
// written, the roll's clock line with its report and folder. Drawn again from the model by
// show(); its controls act on the model straight away.
class VideoCardRow : public QFrame
{
    Q_OBJECT

public:
    VideoCardRow(VideoIngestModel &model, const QString &url, QWidget *parent = nullptr);

    // `folder` is the roll folder planned for the card, none when it has none.
    void show(const VideoIngestModel::Card &card, const std::optional<QString> &folder);

private:
    QWidget *firstLine();
    QWidget *ownerLine();
    QWidget *resultLine();
    void showProgress(const VideoIngestModel::Card &card);
    void showOwner(const VideoIngestModel::Card &card, const std::optional<QString> &folder);
    void showResult(const VideoIngestModel::Card &card);
    void nameTyped(const QString &name);

    VideoIngestModel &m_model;
    const QString m_url;
    std::optional<VideoIngestModel::Card> m_card;

    QCheckBox *m_tick = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_summary = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_done = nullptr;
    QPushButton *m_eject = nullptr;

    QWidget *m_ownerLine = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLabel *m_plainOwner = nullptr;
    QLabel *m_roll = nullptr;

    QWidget *m_resultLine = nullptr;
    QLabel *m_clockIcon = nullptr;
    QLabel *m_clock = nullptr;
    QPushButton *m_openReport = nullptr;
    QPushButton *m_reveal = nullptr;
};
