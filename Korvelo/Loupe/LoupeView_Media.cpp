// Videos and 360-degree recordings shown over the loupe's picture.
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/Loupe/Pano360View.h"
#include "Korvelo/Loupe/VideoPlayerView.h"
#include "Korvelo/SheetChrome/StackPanel.h"

namespace {

// Hosted views lie over the picture and under the stack panel.
void host(QWidget *view, QWidget *loupe, QWidget *stackPanel)
{
    if (view->parentWidget() != loupe)
        view->setParent(loupe);
    view->stackUnder(stackPanel);
    view->show();
}

} // namespace

void LoupeView::showVideo(const std::optional<QString> &file)
{
    if (!file) {
        if (m_player) {
            m_player->pause();
            delete m_player;
            m_player = nullptr;
        }
        return;
    }
    const QUrl url = QUrl::fromLocalFile(*file);
    if (m_player && m_player->source() == url)
        return;
    if (!m_player)
        m_player = VideoPlayerView::make(this);
    if (!m_player)
        return;
    // Shown and sized before the file opens, so the picture is ready for the first frame.
    host(m_player, this, m_stackPanel);
    placeMedia();
    m_player->open(url);
}

void LoupeView::show360(const QStringList &files)
{
    if (files.isEmpty()) {
        if (m_pano) {
            m_pano->stop();
            delete m_pano;
            m_pano = nullptr;
        }
        return;
    }
    if (!m_pano && makePano360)
        m_pano = makePano360();
    if (!m_pano)
        return;
    host(m_pano, this, m_stackPanel);
    placeMedia();
    m_pano->load(files);
}

void LoupeView::togglePlayback()
{
    if (m_pano) {
        const std::optional<double> rate = m_pano->rate();
        if (rate && *rate != 0)
            m_pano->pause();
        else
            m_pano->play();
        return;
    }
    if (m_player)
        m_player->toggle();
}
