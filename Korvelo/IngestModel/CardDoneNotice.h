#pragma once

#include <QString>

#include <functional>

// The notice that a card's photos are copied and checked, so it may come out: one
// desktop notice per card, kept until the user answers it, offering "Eject" (when the
// card can still be ejected) and "OK". Switched off by the setting "cardDoneNotice".
//
// Thread: main thread only.
namespace CardDoneNotice {

inline const QString settingKey = QStringLiteral("cardDoneNotice");
inline const QString ejectAction = QStringLiteral("eject");
inline const QString okAction = QStringLiteral("ok");

// The setting when it holds a Boolean; true otherwise.
bool on();

// "EOS_DIGITAL is safe to remove", or "… is ejected: safe to remove".
QString title(const QString &card, bool ejected);
// "1,204 files copied and checked." and, while the backup is still to come, the advice
// to keep the card.
QString details(int photos, bool backupFollows);

// Shows the notice unless switched off. `eject`, when given and the card is not ejected,
// is offered as "Eject": it runs and the notice closes. "OK" only closes it.
void show(const QString &card, int photos, bool ejected, bool backupFollows, std::function<void()> eject);

// The notices shown and not yet answered.
int openCount();

} // namespace CardDoneNotice
