/*
 * Words and shows the notice for a finished card, and runs its eject action when the user picks
 * it. show() connects the signals, builds the text and files the action under the id it is handed;
 * answer() finds it again by that id. The map of open notices is shared without a lock, which is
 * why calls must stay on one thread.
 */
#include "Korvelo/IngestModel/Sources/CardDoneNotice.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "KorveloCore/Ingest/Cards/IngestCount.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/DesktopNotices.h"

#include <QHash>

namespace CardDoneNotice {

namespace {

// The notices the server holds, by its id, with their Eject action (empty when none).
QHash<quint32, std::function<void()>> &open()
{
    static QHash<quint32, std::function<void()>> notices;
    return notices;
}

void answer(quint32 id, const QString &key)
{
    // An id that isn't in the map is ignored, so another notice's button does nothing here.
    const auto notice = open().constFind(id);
    if (notice == open().cend())
        return;
    // Copied out because removing the entry destroys it. The entry goes before the notice is
    // closed and the action runs, so a repeated answer finds nothing.
    const std::function<void()> eject = *notice;
    open().remove(id);
    DesktopNotices::shared().close(id);
    if (key == ejectAction && eject)
        eject();
}

void listen()
{
    // Connects once per process, however often show() is called. The closed signal clears notices
    // that were dismissed without a button.
    static bool listening = false;
    if (listening)
        return;
    listening = true;
    DesktopNotices &notices = DesktopNotices::shared();
    QObject::connect(&notices, &DesktopNotices::actionInvoked, &notices, &answer);
    QObject::connect(&notices, &DesktopNotices::closed, &notices, [](quint32 id) { open().remove(id); });
}

} // namespace

bool on()
{
    return Defaults::standard().boolValue(settingKey).value_or(true);
}

QString title(const QString &card, bool ejected, const QStringList &staying)
{
    if (!staying.isEmpty()) {
        const IngestCount count = IngestCount::staying(staying);
        return card + (ejected ? QStringLiteral(" is ejected; it still holds ") : QStringLiteral(" still holds "))
            + count.text() + (count.total() == 1 ? QStringLiteral(" that wasn't copied") : QStringLiteral(" that weren't copied"));
    }
    return card + (ejected ? QStringLiteral(" is ejected: safe to remove") : QStringLiteral(" is safe to remove"));
}

QString details(int photos, bool backupFollows, const QStringList &staying)
{
    QString text = GroupedNumber::text(photos) + (photos == 1 ? QStringLiteral(" file") : QStringLiteral(" files"))
        + QStringLiteral(" copied and checked.");
    if (backupFollows)
        text += QStringLiteral(" Keep the card until the backup has finished before formatting it.");
    if (!staying.isEmpty()) {
        const IngestCount count = IngestCount::staying(staying);
        text += QLatin1Char(' ') + count.text() + count.verb() + QStringLiteral(" left on this card — don't format it yet.");
    }
    return text;
}

void show(const QString &card, int photos, bool ejected, bool backupFollows, const QStringList &staying,
          std::function<void()> eject)
{
    if (!on())
        return;
    listen();
    DesktopNotices::Notice notice;
    notice.summary = title(card, ejected, staying);
    notice.body = details(photos, backupFollows, staying);
    notice.icon = QStringLiteral("media-flash");
    const bool offersEject = eject && !ejected;
    if (offersEject)
        notice.actions.append({ejectAction, QStringLiteral("Eject")});
    notice.actions.append({okAction, QStringLiteral("OK")});
    // An entry is made even when Eject isn't offered, with an empty action, so openCount()
    // includes it and answer() merely closes it.
    DesktopNotices::shared().show(notice, [eject = offersEject ? std::move(eject) : nullptr](quint32 id) {
        open().insert(id, eject);
    });
}

int openCount()
{
    return int(open().size());
}

} // namespace CardDoneNotice
