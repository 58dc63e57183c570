#pragma once

#include "Korvelo/IngestWindow/Cameras/CameraSheetRows.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

// The Cameras sheet: every camera with an owner, where owners and letters are corrected
// and saved together. Loads its rows once, when it is made; Cancel discards every edit.
//
// Thread: main thread.
class CamerasView : public QDialog
{
    Q_OBJECT

public:
    explicit CamerasView(QWidget *parent = nullptr);

    const CameraSheetRows &rows() const { return m_rows; }
    // Stores the rows and closes, or shows why two cameras clash and stays open.
    void save();

private:
    QWidget *rowLine(const CameraSheetRows::Row &row);
    void fillLetters(class QComboBox *picker, const QString &serial);

    CameraSheetRows m_rows;
    QLabel *m_note = nullptr;
};
