#pragma once

#include <QPushButton>
#include <QStringList>

#include <functional>
#include <optional>

// "All mine" under a card's cameras: gives every one of them that nobody owns yet to the
// photographer in one click, where a card of many camera models would ask for a name in a
// field per camera. Shown while one of its cameras has no owner; without a name to give it
// is disabled and says where the name comes from.
//
// Thread: main thread.
class AllMineButton : public QPushButton
{
    Q_OBJECT

public:
    // `serials` are the cameras' keys; `changed` runs after the owners were stored.
    AllMineButton(const QStringList &serials, std::function<void()> changed, QWidget *parent = nullptr);

    // The photographer's own name: the Creator of the metadata template, else the name the
    // most cameras are already given to (on a first card, the one typed for one of its
    // cameras); none without either.
    static std::optional<QString> ownName();

private:
    void refresh();
    void giveAll();

    const QStringList m_serials;
    const std::function<void()> m_changed;
};
