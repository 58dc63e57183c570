#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class MainController;

// The pace of culling in the loupe. A jump far across the sheet, and a pause, count as no
// time spent culling.
//
// Threads: main thread only.
class CullPace
{
public:
    explicit CullPace(MainController &main);

    // Culling pace: moves noted while culling in the loupe give an estimate of the time left.
    void noteCullPosition(int position);
    void noteMove();
    void pausePace();
    static std::optional<QString> timeLeft(const QList<QDateTime> &moves, int remaining);

private:
    MainController &m_main;
};
