#pragma once

#include "Korvelo/CameraClock/ClockSyncModel.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The Sync Camera Clocks sheet: each camera of the sheet with what its clock shots say of
// its clock, the search's progress, and the button that fixes the cameras found out.
//
// Thread: main thread only.
class SyncClocksView : public QWidget
{
    Q_OBJECT

public:
    using Apply = std::function<void(const QList<ClockSyncModel::Camera> &cameras)>;
    // Takes the model: it lives as long as the sheet.
    SyncClocksView(ClockSyncModel *model, std::function<void()> close, Apply apply, QWidget *parent = nullptr);

    const ClockSyncModel &model() const { return *m_model; }
    // Each camera's row as shown: "label, N photos: status (from N clock photos)".
    QStringList rows() const;
    QString fixTitle() const;

    // The cameras with an offset of at least a hundredth of a second, in row order.
    QList<ClockSyncModel::Camera> fixable() const;

    // The sheet's height for `cameras` rows: no scrolling.
    static int height(int cameras) { return 200 + 58 * cameras; }
    static constexpr int width = 560;

private:
    struct Row
    {
        QString camera;
        QLabel *photos;
        QLabel *offset;
        QLabel *source;
    };
    void refresh();

    ClockSyncModel *m_model;
    std::function<void()> m_close;
    Apply m_apply;
    QList<Row> m_rows;
    QProgressBar *m_progress;
    QLabel *m_looked;
    QPushButton *m_fix;
    QTimer m_refresh;
};
