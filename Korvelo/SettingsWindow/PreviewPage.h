#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class SnapshotMenu;
class ZoomPriorityList;

// The Preview page: what the wheel and a double-click do on the photo, where the zoom key
// goes, how the crop keeps its shape, which picture stands for a RAW+JPEG pair, Lightroom
// edits on other RAWs, when culling moves on, the Info panel's text with its saved views,
// and the clipping levels. It only reads and writes settings; the loupe and the Preview
// window obey them.
//
// Main thread only.
class PreviewPage : public QWidget
{
    Q_OBJECT

public:
    // `converterInstalled`: whether Lightroom edits can be shown on other RAWs, asked each
    // time the page is made.
    explicit PreviewPage(bool converterInstalled, QWidget *parent = nullptr);

    // The saved views: the Info text stored, or put back, under a name.
    void saveInfoView(const QString &name);
    void loadInfoView(const QString &name);

    QComboBox *wheelPicker() const { return m_wheel; }
    ZoomPriorityList *zoomList() const { return m_zoomList; }
    QCheckBox *pairToggle() const { return m_pair; }
    QCheckBox *sidecarEditsToggle() const { return m_sidecarEdits; }
    QLabel *sidecarEditsNote() const { return m_sidecarNote; }
    QPlainTextEdit *infoEditor() const { return m_info; }
    SnapshotMenu *infoViews() const { return m_views; }

private:
    QWidget *wheelAndClicks();
    QWidget *zoomKey();
    QWidget *crop();
    QWidget *pairs();
    QWidget *sidecarEdits(bool converterInstalled);
    QWidget *advance();
    QWidget *infoText();

    QComboBox *m_wheel = nullptr;
    ZoomPriorityList *m_zoomList = nullptr;
    QCheckBox *m_pair = nullptr;
    QCheckBox *m_sidecarEdits = nullptr;
    QLabel *m_sidecarNote = nullptr;
    QPlainTextEdit *m_info = nullptr;
    SnapshotMenu *m_views = nullptr;
};
