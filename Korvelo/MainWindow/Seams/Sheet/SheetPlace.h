#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// Where the user is in the shown sheet: whether the window shows the contact sheet or one
// photo in the loupe, the grid position and stack member of the current photo, the loupe's
// cycling through a stack, the direction of the last move, and the grid position of each
// visible photo. The controller owns one; the roles that move the user change it through
// these few moves, so a place is never half set.
//
// Threads: main thread only.
class SheetPlace
{
public:
    enum class Mode { grid, loupe };
    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }

    // The photo the loupe shows, by index into the sheet's photos.
    std::optional<int> currentPhoto() const { return m_currentPhoto; }
    void setCurrentPhoto(std::optional<int> photo) { m_currentPhoto = photo; }

    // The grid position of the current photo and its member within that group's stack.
    int position() const { return m_position; }
    int member() const { return m_member; }
    // The loupe's stack cycling (-1 back, 1 on, 0 not cycling), the direction of the last
    // move (-1 back, 1 on) and the members of the current stack shown so far.
    int cycling() const { return m_cycling; }
    int direction() const { return m_direction; }
    const QSet<int> &seenInStack() const { return m_seenInStack; }

    // Onto the first member of the group at `position`, nothing of its stack seen but it.
    void enterGroup(int position);
    // Onto `member` of the group at `position`, as when a photo is found again by its index:
    // nothing of the stack seen but it and no cycling.
    void enterMember(int position, int member);
    // To `member` of the current stack, cycling back (-1) or on (1).
    void cycleTo(int member, int cycling);
    // Keeps the place at `position` and `member` as the grid changes around it (a regroup),
    // leaving the stack's cycling as it was.
    void keepAt(int position, int member);
    // The move about to be made heads for `position`: back when it lies before the current one.
    void headFor(int position) { m_direction = position < m_position ? -1 : 1; }

    // The grid position of each visible photo, by path; rebuilt when the sheet's order changes.
    std::optional<int> visiblePosition(const QString &path) const;
    const QHash<QString, int> &visiblePositions() const { return m_visiblePosition; }
    void setVisiblePositions(QHash<QString, int> positions) { m_visiblePosition = std::move(positions); }

private:
    Mode m_mode = Mode::grid;
    std::optional<int> m_currentPhoto;
    int m_position = 0;
    int m_member = 0;
    int m_cycling = 0;
    int m_direction = 1;
    QSet<int> m_seenInStack{0};
    QHash<QString, int> m_visiblePosition;
};
