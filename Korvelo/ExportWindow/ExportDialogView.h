#pragma once

#include "Korvelo/ExportWindow/ExportDialogModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ExportPhotoSections;
class JobControls;
class PreviewWell;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The Export window: the presets on the left (one click applies one; the user's own can
// be deleted, the current job saved as a new one), the kind of export and its settings in
// folding sections with a preview of the first photo, and a footer saying what will
// happen, why it can't yet, and Export. Export stores the job as the last one, asks for a
// folder when the job says so, ends the sheet and hands the job to `run`.
//
// Main thread only.
class ExportDialogView : public QWidget
{
    Q_OBJECT

public:
    using Close = std::function<void()>;
    using Run = std::function<void(const ExportJob &job, const std::optional<QString> &folder)>;
    using ChooseFolder = std::function<std::optional<QString>(QWidget *parent, const QString &message)>;

    ExportDialogView(std::shared_ptr<ExportDialogModel> model, Close close, Run run, QWidget *parent = nullptr);
    ~ExportDialogView() override;

    ExportDialogModel &model() const { return *m_model; }
    ExportPhotoSections *photoSections() const { return m_photoSections; }
    // The folder question of "Ask me each time" and of "A folder I choose"; the folder
    // panel unless replaced (tests).
    void setChooseFolder(ChooseFolder choose);

    // The Export button's action.
    void go();

private:
    QWidget *presetsColumn();
    QWidget *namingBox();
    QWidget *settingsColumn();
    QWidget *footer();
    QWidget *previewBox();
    QWidget *watermarkPreview();
    QWidget *gallerySections();
    QWidget *textSection();
    QWidget *description(const QString &text);
    void showPresets();
    void presetClicked(QListWidgetItem *item);
    void presetMenu(const QPoint &at);
    void refresh();

    std::shared_ptr<ExportDialogModel> m_model;
    Close m_close;
    Run m_run;
    ChooseFolder m_chooseFolder;
    std::unique_ptr<JobControls> m_controls;
    QListWidget *m_presets = nullptr;
    QPushButton *m_saveAsPreset = nullptr;
    QWidget *m_naming = nullptr;
    QLineEdit *m_presetName = nullptr;
    QPushButton *m_savePreset = nullptr;
    QStackedWidget *m_kinds = nullptr;
    ExportPhotoSections *m_photoSections = nullptr;
    QList<PreviewWell *> m_wells;
    QList<QLabel *> m_previewTexts;
    QList<QLabel *> m_exampleNames;
    QLabel *m_headline = nullptr;
    QLabel *m_blocker = nullptr;
    QPushButton *m_export = nullptr;
};
