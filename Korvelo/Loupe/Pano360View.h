#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

// What the loupe needs of the 360-degree viewer: a view it places over its picture area,
// loads with the files of one recording, plays, pauses and stops. The viewer itself opens
// the files on a background queue; the loupe only reads whether it is moving.
//
// Thread: main thread only.
class Pano360View : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Does nothing when `files` equals the list already loaded; otherwise stops what is
    // playing and opens the recording.
    virtual void load(const QStringList &files) = 0;
    // Pauses and lets go of its players; called before the loupe removes the viewer.
    virtual void stop() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // The first player's rate (0 while paused); none until a recording has opened.
    virtual std::optional<double> rate() const = 0;
};
