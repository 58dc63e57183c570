#pragma once

#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"

#include <QString>

// The tool windows, for the tests of a role on its own: none is made; each showing and
// floating is noted by its key.
class FakePanelShowing : public PanelShowing
{
public:
    HostedWindow *showPanel(const QString &key, const QString &, QSize,
                            const std::function<QWidget *(std::function<void()> close)> &) override
    {
        note(QStringLiteral("panel ") + key);
        return nullptr;
    }
    HostedWindow *openPanel(const QString &) const override { return nullptr; }
    void floatOverSheet(const QString &key) override { note(QStringLiteral("float ") + key); }

    // Takes each call noted, as the words the tests expect.
    virtual void note(const QString &call) = 0;
};
