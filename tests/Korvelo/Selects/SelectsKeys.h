#pragma once

#include "Korvelo/Selects/SelectsModel.h"

#include <QStringList>

// Every setting the Selects sheet keeps, which its tests clear before and after each case.
inline QStringList selectsKeys()
{
    return {SelectsModel::whichKey, SelectsModel::starsKey, SelectsModel::classKey, SelectsModel::lightroomKey,
            SelectsModel::presetKey};
}
