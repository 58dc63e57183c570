#pragma once

#include "Korvelo/MetadataWindows/Info/InfoPhotoPlacement.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CullPrefsRow;
class InfoModel;
class InfoPhotoImage;
class IPTCFields;
class MacButton;
class PhotoDivider;
class QLabel;
class QScrollArea;
class QToolButton;

// The Info window's view, titled "Metadata (IPTC) Info": the shown photo beside its IPTC
// fields, the file name, the place in the run and the cull pickers above, and two rows of
// buttons below to step through the run saving as it goes, copy and paste every field,
// apply the template or a Preset-Snapshot, and save to every photo of the run.
//
// The photo sits right of, left of or between the two columns of fields (the setting
// "infoPhotoPlacement"), as wide as the setting "infoPhotoWidth" asks (0: automatic) within
// what the window allows; the handles beside it change that width. The thumbnail shows at
// once and the large preview when decoded, off the main thread; a preview that arrives for
// a photo no longer shown is dropped.
//
// Thread: main thread only.
class InfoView : public QWidget
{
    Q_OBJECT

public:
    InfoView(InfoModel &model, std::function<void()> close, QWidget *parent = nullptr);
    ~InfoView() override;

    InfoModel &model() const { return m_model; }

    // The photo's width in a content area `available` wide, for a stored width (0 or less:
    // automatic): never under 260, leaving the fields 480 while the window allows.
    static int photoWidth(int available, double stored);

    static inline const QString widthKey = QStringLiteral("infoPhotoWidth");
    static constexpr int minimumPhoto = 260;
    static constexpr int fieldsRoom = 480;

    // Parts, for the window's tests.
    IPTCFields *fields() const { return m_fields; }
    CullPrefsRow *cullRow() const { return m_cull; }
    InfoPhotoImage *photo() const { return m_photo; }
    QWidget *photoPane() const { return m_pane; }
    QList<PhotoDivider *> dividers() const;
    MacButton *button(const QString &title) const;
    QToolButton *placementTile(InfoPhotoPlacement placement) const;
    QLabel *positionLabel() const { return m_position; }
    // The preview of the shown photo has been decoded (or failed).
    bool previewLoaded() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeButtons();
    QWidget *makePhotoPane();
    QWidget *makePlacementPicker();
    void addButton(QLayout *row, const QString &title, const QKeySequence &key, const QString &help,
                   std::function<void()> action);
    void wire();
    void wireDivider(PhotoDivider *divider);

    void showPhoto();
    void loadPreview();
    void showCaptured();
    void showHeader();

    void placeContent();
    void choosePlacement(InfoPhotoPlacement placement);
    void showPlacementTiles();
    void setStoredWidth(double width);
    double storedWidth() const;

    void copyFields();
    void pasteFields();
    void applyTemplate();
    void saveSnapshot(const QString &name);
    void loadSnapshot(const QString &name);
    void insertVariable(const QString &token);

    InfoModel &m_model;
    std::function<void()> m_close;

    QLabel *m_name = nullptr;
    QLabel *m_position = nullptr;
    CullPrefsRow *m_cull = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    IPTCFields *m_fields = nullptr;
    QWidget *m_pane = nullptr;
    InfoPhotoImage *m_photo = nullptr;
    QWidget *m_middleBacking = nullptr;
    PhotoDivider *m_before = nullptr; // left of the photo
    PhotoDivider *m_after = nullptr;  // right of the photo
    QList<MacButton *> m_buttons;
    QList<QToolButton *> m_tiles;

    // The shown photo's pictures and capture time.
    QImage m_big;
    std::optional<QString> m_bigFor;
    QImage m_small;
    std::optional<QDateTime> m_captured;
    QString m_loadingFor;
    QPointer<QFutureWatcher<QImage>> m_preview;
    bool m_previewLoaded = false;
    // The photo width when the running drag began.
    std::optional<int> m_dragFrom;
};
