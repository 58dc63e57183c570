#include "KorveloCore/Selects/LightroomClassic.h"

#include <QObject>

LightroomClassic LightroomClassic::onThisMachine()
{
    return LightroomClassic{
        .modulesFolder = [] { return std::optional<QString>(); },
        .noModulesFolderReason =
            QObject::tr("Lightroom Classic has no Linux version, so there is no modules folder to install into"),
        .addedPluginPaths = [] { return QString(); },
        .isRunning = [] { return false; },
        .installed = [] { return std::optional<Installation>(); },
        .open = [](const QString &) {},
    };
}
