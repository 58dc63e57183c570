#pragma once

#include "Korvelo/Common/Controls/CommandAction.h"

#include <QMenuBar>

#include <gtest/gtest.h>

// The menu item sending `command` triggered, as a click on it does; the test fails when
// there is none, or it is greyed (saying why).
inline void chooseMenuCommand(QMenuBar *menuBar, const QString &command)
{
    for (CommandAction *item : menuBar->findChildren<CommandAction *>())
        if (item->command() == command) {
            ASSERT_TRUE(item->isEnabled()) << item->statusTip().toStdString();
            item->trigger();
            return;
        }
    FAIL() << "no menu item " << command.toStdString();
}
