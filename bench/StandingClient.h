#pragma once

#include <QProcess>

// A desktop's display always has clients (its window manager, its panel). The X server of
// xvfb-run has none between two launches, and an X server left without clients resets
// itself: the next program's first request waits for the reset, 70–100 ms on this kind of
// machine, which no user's launch pays. While this object lives, a windowless client (the
// bare window, staying connected) holds the display as a desktop's clients would.
class StandingClient
{
public:
    StandingClient();
    ~StandingClient();
    StandingClient(const StandingClient &) = delete;
    StandingClient &operator=(const StandingClient &) = delete;

    // Whether the client holds its connection.
    bool connected() const { return m_connected; }

private:
    QProcess m_process;
    bool m_connected = false;
};
