#pragma once

#include "Korvelo/PreviewWindow/PreviewLayout.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class PreviewBody;
class LoupeView;
class PreviewProgress;
class PreviewSidePanel;
class PreviewStrip;
class PreviewToolbar;

// The preview window: the photographer's second, large view of the sheet. The current
// photo, alone or beside a reference, under a toolbar, with the film strip at the left,
// the side panel at the right and a progress line under the photos; or bare on the full
// screen, nothing but the photos. It arranges its parts and decides nothing about photos:
// the controller fills them, wires their callbacks and calls setLayout, setBare and
// setPanelsShown. Made once and kept: closing only hides it. Layout and panels survive
// restarts ("previewLayout", "previewFullView"), as does its frame ("KorveloPreview").
//
// Thread: main thread only.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget *parent = nullptr);
    ~PreviewWindow() override;

    LoupeView *pane() const { return m_pane; }
    LoupeView *reference() const { return m_reference; }
    PreviewToolbar *toolbar() const { return m_toolbar; }
    PreviewStrip *strip() const { return m_strip; }
    PreviewSidePanel *side() const { return m_side; }
    PreviewProgress *progress() const { return m_progress; }
    PreviewBody *body() const { return m_body; }

    PreviewLayout layout() const { return m_layout; }
    // Stores the layout, keeps the toolbar's switch in step, and names a new layout in a
    // flash.
    void setLayout(PreviewLayout layout);

    bool panelsShown() const { return m_panelsShown; }
    // Shows or hides strip and side panel, stored as "previewFullView" (its negation).
    void setPanelsShown(bool shown);

    bool isBare() const { return m_bare; }
    bool bareMadeFullScreen() const { return m_bareMadeFullScreen; }
    // Bare: no toolbar, progress line, strip or side panel, black backgrounds, on the full
    // screen (made full screen only when it wasn't, and left only when bare mode made it).
    void setBare(bool on);

    // Applies layout, panels and bare state to the views.
    void apply();

    // A transient message over the photos; a newer one replaces it at once.
    void flash(const QString &text);
    QLabel *flashView() const { return m_flashView; }

    // Told when the window closes, after it left bare mode.
    std::function<void()> onClose;

    // The frame's settings key.
    static inline const QString frameKey = QStringLiteral("KorveloPreview");

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fullScreenLeft();
    void setBackgrounds(const QColor &colour);
    void placeFlash();
    void saveFrame();

    LoupeView *m_pane;
    LoupeView *m_reference;
    PreviewToolbar *m_toolbar;
    PreviewStrip *m_strip;
    PreviewSidePanel *m_side;
    PreviewProgress *m_progress;
    PreviewBody *m_body;
    PreviewLayout m_layout;
    bool m_panelsShown;
    QPointer<QLabel> m_flashView;
    bool m_bare = false;
    bool m_bareMadeFullScreen = false;
};
