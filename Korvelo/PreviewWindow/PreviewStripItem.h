#pragma once

#include <QString>

// One row of the preview strip: a lone photo or a stack's top photo, as the owner sees it.
struct PreviewStripItem
{
    QString url;         // the photo the tile shows
    QString name;        // the text under the tile
    int rating = 0;      // the photo's stars
    int colorClass = 0;  // 1 ... 8, anything else for none
    bool tagged = false;
    int stackCount = 1;  // photos in the stack the tile stands for
    int insideRating = 0; // the highest rating among the stack's other photos
};
