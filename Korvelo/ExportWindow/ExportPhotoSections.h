#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FoldingSection;
class JobControls;
class QVBoxLayout;
class WatermarkFields;

// The nine folding sections of a photo export: where the files go, their names, format
// and quality, size, sharpening, metadata, watermark, RAW handling and what follows. Each
// control edits the model's job; a closed section shows its one-line summary.
//
// Main thread only.
class ExportPhotoSections : public QWidget
{
    Q_OBJECT

public:
    using ChooseFolder = std::function<std::optional<QString>(QWidget *parent, const QString &message)>;

    // `watermarkPreview` is shown under the watermark editor.
    ExportPhotoSections(JobControls &controls, QWidget *watermarkPreview, QWidget *parent = nullptr);

    // The folder question of "A folder I choose"; the folder panel unless replaced (tests).
    ChooseFolder chooseFolder;

    FoldingSection *section(const QString &title) const;
    WatermarkFields *watermarkFields() const { return m_watermarkFields; }

private:
    void addSection(const QString &title, std::function<QString()> summary, QWidget *content);
    QWidget *locationRows();
    QWidget *namingRows();
    QWidget *fileRows();
    QWidget *sizingRows();
    QWidget *sizeFields();
    QWidget *sharpeningRows();
    QWidget *metadataRows();
    QWidget *watermarkRows(QWidget *preview);
    QWidget *rawRows();
    QWidget *afterRows();

    JobControls &m_controls;
    QVBoxLayout *m_column;
    WatermarkFields *m_watermarkFields = nullptr;
};
