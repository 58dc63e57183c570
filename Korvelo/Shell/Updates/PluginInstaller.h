#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "KorveloCore/Selects/LightroomClassic.h"

#include <QString>

#include <optional>

// Keeps the program's Lightroom plug-in ("Korvelo.lrplugin", shipped among the
// resources) in Lightroom Classic's modules folder, identical to the shipped one. Leaves
// it alone when the user added it in Lightroom's Plug-in Manager from elsewhere. Never
// throws and never asks: it gives one line, which the launch step logs. Any thread; it
// keeps no state.
namespace PluginInstaller {

inline const QString pluginName = QStringLiteral("Korvelo.lrplugin");

// The shipped plug-in folder, none when the program ships none.
std::optional<QString> shippedPlugin();

// One of "no plug-in in the app", "already added in Lightroom's Plug-in Manager",
// "up to date", "installed to <path>" or "couldn't install: <reason>".
QString installIfNeeded();
QString installIfNeeded(const std::optional<QString> &shipped, const LightroomClassic &lightroom);

// Whether `target` holds the same names as `source` one level down and the same bytes in
// each file there; sub-folders are compared by name only.
bool isUpToDate(const QString &source, const QString &target);

// The alert asking to restart Lightroom Classic: only after a copy was made while it runs.
std::optional<Alert> restartAlert(const QString &result, bool lightroomRunning);

} // namespace PluginInstaller
