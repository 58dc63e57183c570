#pragma once

#include "Korvelo/Loupe/Pano360View.h"

#include <memory>

// A 360-degree viewer that records what the loupe asks of it and "opens" a recording
// when the test says so. The record outlives the viewer, which the loupe deletes.
class FakePano360View : public Pano360View
{
public:
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    QStringList loaded;
    std::optional<double> playerRate; // none until opened

    void load(const QStringList &files) override
    {
        if (files == loaded)
            return;
        loaded = files;
        *calls << QStringLiteral("load");
    }
    void stop() override
    {
        *calls << QStringLiteral("stop");
        playerRate.reset();
    }
    void play() override
    {
        *calls << QStringLiteral("play");
        playerRate = 1;
    }
    void pause() override
    {
        *calls << QStringLiteral("pause");
        playerRate = 0;
    }
    std::optional<double> rate() const override { return playerRate; }
};
