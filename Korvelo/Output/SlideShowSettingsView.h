#pragma once

#include "KorveloCore/Metadata/EditingAids/SlideShowSettings.h"

#include <QWidget>

#include <functional>

// The Slide Show sheet: how the show advances, loop, shuffle, fade and crops, and the text
// under each slide, edited on a copy of the settings. Cancel stores nothing; Start stores
// the settings, ends the sheet and then starts the show.
//
// Thread: main thread only.
class SlideShowSettingsView : public QWidget
{
    Q_OBJECT

public:
    using Close = std::function<void()>;
    using Start = std::function<void(const SlideShowSettings &settings)>;

    SlideShowSettingsView(const SlideShowSettings &settings, qsizetype count, Close close, Start start,
                          QWidget *parent = nullptr);

    const SlideShowSettings &settings() const { return m_settings; }

private:
    void confirm();

    SlideShowSettings m_settings;
    Close m_close;
    Start m_start;
};
