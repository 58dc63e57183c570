#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the program needs of Lightroom Classic on this machine, and nothing more: where it
// loads plug-ins by itself, the text in which it lists the plug-ins added in its Plug-in
// Manager, whether it runs now, where it is installed with its version, and opening a
// file with it. Tests build their own.
struct LightroomClassic
{
    struct Installation
    {
        QString application;
        // "0" when the installation doesn't say.
        QString version;
    };

    // The modules folder; none where Lightroom Classic has none, with the reason.
    std::function<std::optional<QString>()> modulesFolder = {};
    QString noModulesFolderReason = {};
    // The added plug-ins' paths as one text; empty when unknown.
    std::function<QString()> addedPluginPaths = {};
    std::function<bool()> isRunning = {};
    std::function<std::optional<Installation>()> installed = {};
    // Opens the file in the installed Lightroom Classic; returns at once.
    std::function<void(const QString &file)> open = {};

    // Lightroom Classic is made for macOS and Windows only: on Linux there is no modules
    // folder and no preference to read, it is never installed and never runs here.
    static LightroomClassic onThisMachine();
};
