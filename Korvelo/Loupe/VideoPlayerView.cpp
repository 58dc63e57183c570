/*
 * Gets the player from a function looked up by name in a separate module.
 */
#include "Korvelo/Loupe/VideoPlayerView.h"

#include "Platform/Process/LazyModule.h"

VideoPlayerView *VideoPlayerView::make(QWidget *parent)
{
    // Looked up once; later calls reuse the result, even an empty one.
    static const auto make = LazyModule::function<VideoPlayerView *(QWidget *parent)>("korvelo-multimedia", "korveloMakeVideoPlayerView");
    return make ? make(parent) : nullptr;
}
