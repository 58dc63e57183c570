/*
 * Supplies the Linux answers as callbacks with fixed results, so callers can invoke each one
 * without checking that it is set.
 */
#include "Korvelo/Shell/LightroomClassic.h"

#include <QObject>

LightroomClassic LightroomClassic::onThisMachine()
{
    return LightroomClassic{[] { return std::optional<QString>(); },
                            QObject::tr("Lightroom Classic has no Linux version, so there is no modules folder to install into"),
                            [] { return QString(); }, [] { return false; }};
}
