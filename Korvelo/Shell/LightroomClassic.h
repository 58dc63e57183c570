#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the plug-in installer needs of Lightroom Classic on this machine, and nothing
// more: where it loads plug-ins by itself, the text in which it lists the plug-ins added
// in its Plug-in Manager, and whether it runs now. Tests build their own.
struct LightroomClassic
{
    // The modules folder; none where Lightroom Classic has none, with the reason.
    std::function<std::optional<QString>()> modulesFolder;
    QString noModulesFolderReason;
    // The added plug-ins' paths as one text; empty when unknown.
    std::function<QString()> addedPluginPaths;
    std::function<bool()> isRunning;

    // Lightroom Classic is made for macOS and Windows only: on Linux there is no modules
    // folder and no preference to read, and it never runs here.
    static LightroomClassic onThisMachine();
};
