#pragma once

#include <QString>
#include <QStringList>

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

// "EOS_DIGITAL is safe to remove", or "… is ejected: safe to remove". While files stay
// on the card (`staying`, their names), it is never called safe: "EOS_DIGITAL still holds
// 1 photo that wasn't copied".
QString title(const QString &card, bool ejected, const QStringList &staying = {});
// "1,204 files copied and checked." and, while the backup is still to come, the advice
// to keep the card; then, for files that stay on it, "1 photo was left on this card —
// don't format it yet."
QString details(int photos, bool backupFollows, const QStringList &staying = {});

// Shows the notice unless switched off. `eject`, when given and the card is not ejected,
// is offered as "Eject": it runs and the notice closes. "OK" only closes it.
void show(const QString &card, int photos, bool ejected, bool backupFollows, const QStringList &staying,
          std::function<void()> eject);

// The notices shown and not yet answered.
int openCount();

} // namespace CardDoneNotice
