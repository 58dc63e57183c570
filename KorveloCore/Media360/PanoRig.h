#pragma once

#include <QSet>
#include <QString>

// 360-degree recordings and the rigs that make them.
namespace PanoRig {

// "insv", "lrv", "osv", "360": files that are 360-degree recordings by their extension
// (a flat Insta360 preview with "lrv" excepted, see Insta360::isFlatLRV).
const QSet<QString> &extensions();
// "thm", "lrf": small companion files a camera writes beside a recording.
const QSet<QString> &companionExtensions();

} // namespace PanoRig
