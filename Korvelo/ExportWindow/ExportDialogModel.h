#pragma once

#include "KorveloCore/Export/ExportJob.h"
#include "KorveloCore/Export/ExportPreset.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// What the Export window shows and edits: the photos going out, the job being edited, the
// user's own presets, which sections are open, and a live preview of the first photo as
// the job would make it (its pixel size, its file size and an estimate for all). Made
// afresh from the settings at each opening. The presets and open sections are saved as
// they change; the job itself is stored by the window when an export starts.
//
// Main thread only; the preview renders on the global thread pool from values taken when
// it was asked for, and only the latest one asked for is ever shown.
class ExportDialogModel : public QObject
{
    Q_OBJECT

public:
    using ContextOf = std::function<Variables::Context(int photo)>;

    static inline const QString openSectionsKey = QStringLiteral("exportOpenSections");
    static const QStringList defaultOpenSections;
    // Typing or dragging a slider changes the job many times: only the last change within
    // this long is rendered.
    static constexpr int previewDelayMs = 350;
    static constexpr int previewLongSide = 1000;

    ExportDialogModel(QList<Photo> photos, ContextOf context, QObject *parent = nullptr);

    const QList<Photo> &photos() const { return m_photos; }
    const ExportJob &job() const { return m_job; }
    // A job that differs from the current one clears the preset's tick and schedules a
    // preview; social sizing without a size takes the first saved social size.
    void setJob(const ExportJob &job);
    const std::optional<QString> &preset() const { return m_preset; }
    const QList<ExportPreset> &mine() const { return m_mine; }
    bool naming() const { return m_naming; }
    void setNaming(bool naming);
    const QString &newName() const { return m_newName; }
    void setNewName(const QString &name);
    const QImage &previewImage() const { return m_previewImage; }
    const QString &previewText() const { return m_previewText; }
    const QSet<QString> &open() const { return m_open; }
    // Saved at once.
    void setOpen(const QSet<QString> &open);
    // How many previews have been asked for.
    qint64 generation() const { return m_generation; }

    // The preset's job, keeping the current folder when the preset has none and the
    // current watermark design when the preset's is the default one.
    void apply(const ExportPreset &preset);
    // The job as a preset of the typed name (blanks around it trimmed), replacing the
    // user's presets of that name; nothing for a blank name.
    void saveAsPreset();
    void deletePreset(const QString &name);

    // "IMG_0001.CR2  →  IMG_0001.jpg" for the first photo.
    QString exampleName() const;
    // The text of a destination choice.
    QString label(ExportJob::Location location) const;
    // Where the photos will go, in a few words ("FINALS › Exports › JPEG").
    QString whereText() const;
    // Why the export can't start, if it can't.
    std::optional<QString> blocker() const;

    // At most `longSide` pixels on the longer side, never enlarged.
    static QImage thumbnail(const QImage &image, int longSide);
    // An estimate of many files' bytes: "954 MB", "0.9 GB".
    static QString total(double bytes);
    // One file's bytes: "1024 KB", "1.0 MB".
    static QString fileSize(qint64 bytes);

signals:
    // Any shown value changed.
    void changed();
    // A rendered (or failed) preview was shown.
    void previewShown();

private:
    struct Preview;

    void schedulePreview();
    Preview previewRequest() const;
    void publish(qint64 generation, const QImage &image, const QString &text);
    void storeMine();
    std::optional<QString> exportsFolder() const;
    Variables::Context firstContext() const;

    QList<Photo> m_photos;
    ContextOf m_context;
    ExportJob m_job;
    std::optional<QString> m_preset;
    QList<ExportPreset> m_mine;
    bool m_naming = false;
    QString m_newName;
    QImage m_previewImage;
    QString m_previewText;
    QSet<QString> m_open;
    qint64 m_generation = 0;
    QTimer m_pending;
};
