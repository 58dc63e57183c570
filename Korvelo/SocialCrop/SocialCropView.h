#pragma once

#include "KorveloCore/Export/SocialSize.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class SocialCropEditor;
class SocialCropModel;
class SocialCropStrip;

// The social crop sheet's content: the size picker, the editor, the zoom row with the
// steps through the photos, the strip, and Cancel and the confirm button named after the
// operation ("Share", "Export"). Confirming ends the sheet first, then hands over the size
// and one placement per photo; Cancel only ends it.
//
// Thread: main thread only.
class SocialCropView : public QWidget
{
    Q_OBJECT

public:
    using Close = std::function<void()>;
    using Done = std::function<void(const SocialSize &size, const QList<FramePlacement> &placements)>;

    SocialCropView(std::shared_ptr<SocialCropModel> model, const QString &action, Close close, Done done,
                   QWidget *parent = nullptr);
    ~SocialCropView() override;

    SocialCropModel &model() const { return *m_model; }
    SocialCropEditor &editor() const { return *m_editor; }
    SocialCropStrip *strip() const { return m_strip; }

private:
    QLayout *headerRow();
    QLayout *zoomRow();
    QLayout *buttonRow(const QString &action);
    void refresh();
    void confirm();

    std::shared_ptr<SocialCropModel> m_model;
    Close m_close;
    Done m_done;
    SocialCropEditor *m_editor;
    SocialCropStrip *m_strip = nullptr;
    QComboBox *m_sizes = nullptr;
    QSlider *m_zoom = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_pixels = nullptr;
};
