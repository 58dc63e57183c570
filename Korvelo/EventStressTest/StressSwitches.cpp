/*
 * Turns environment variables into the settings of a stress run. read() goes through them one by
 * one, and the helpers replace or drop what they cannot parse, so a mistyped value leads to a
 * default or an unset option without a message.
 */
#include "Korvelo/EventStressTest/StressSwitches.h"

#include "Korvelo/Autotest/PlanDelay.h"

namespace {

// An unset variable, text that is no number and a negative value all give the fallback. Zero is
// accepted, so a setting that cannot bear it needs its own check, as RATE_EVERY has.
double secondsOr(const QProcessEnvironment &environment, const QString &name, double fallback)
{
    bool read = false;
    const double seconds = environment.value(name).trimmed().toDouble(&read);
    return read && seconds >= 0 ? seconds : fallback;
}

std::optional<StressSwitches::Switch> switchOf(const QProcessEnvironment &environment)
{
    const QString text = environment.value(QStringLiteral("SWITCH_AT"));
    // Split at the first colon only, so the folder may contain further colons: "3:a:b" gives
    // hand-in 3 and folder "a:b".
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString number = text.left(colon);
    const QString folder = text.mid(colon + 1);
    bool read = false;
    const int handIn = number.toInt(&read);
    if (!read || folder.isEmpty())
        return std::nullopt;
    return StressSwitches::Switch{handIn, folder};
}

} // namespace

// Parts that cannot be read are left out, not taken as 0, so callers must check the size: "3:x"
// yields one number. With `whole` set, "1.5" is dropped as well.
QList<double> StressSwitches::numbers(const QString &text, QChar separator, bool whole)
{
    QList<double> found;
    for (const QString &part : text.split(separator, Qt::SkipEmptyParts)) {
        bool read = false;
        const double value = whole ? double(part.toInt(&read)) : part.toDouble(&read);
        if (read)
            found.append(value);
    }
    return found;
}

StressSwitches StressSwitches::read(const QProcessEnvironment &environment)
{
    StressSwitches switches;
    switches.gap = secondsOr(environment, QStringLiteral("GAP"), 5.0);
    // A culling tick of no time would hold the main thread: the default stands then.
    switches.rateEvery = secondsOr(environment, QStringLiteral("RATE_EVERY"), 0.25);
    if (switches.rateEvery <= 0)
        switches.rateEvery = 0.25;
    // For switches tested with contains() the presence of the variable decides, not its value:
    // PAIRS=0 still means two cards per hand-in.
    switches.cardsPerHandIn = environment.contains(QStringLiteral("PAIRS")) ? 2 : 1;
    switches.modern = environment.contains(QStringLiteral("MODERN"));
    switches.switchAt = switchOf(environment);
    switches.cardImages = environment.value(QStringLiteral("CARD_IMAGES")).split(u',', Qt::SkipEmptyParts);
    if (environment.contains(QStringLiteral("PULL_CARD"))) {
        const QList<double> pull = numbers(environment.value(QStringLiteral("PULL_CARD")), u':', true);
        if (pull.size() == 2)
            switches.pullCard = Pull{int(pull[0]), int(pull[1])};
    }
    const QList<double> backup = numbers(environment.value(QStringLiteral("PULL_BACKUP")), u':', false);
    // Needs both numbers and the image variable; with one of them absent the backup is not pulled
    // at all.
    if (backup.size() == 2 && environment.contains(QStringLiteral("BACKUP_IMG")))
        switches.pullBackup = BackupPull{backup[0], backup[1], environment.value(QStringLiteral("BACKUP_IMG"))};
    switches.addToFirst = environment.contains(QStringLiteral("ADD_TO_FIRST"));
    switches.clockSync = environment.contains(QStringLiteral("CLOCK_SYNC"));
    if (environment.contains(QStringLiteral("FILLER")))
        switches.filler = environment.value(QStringLiteral("FILLER"));
    switches.fillerAfter = secondsOr(environment, QStringLiteral("FILLER_AFTER"), 20.0);
    switches.giveUpAfter = secondsOr(environment, QStringLiteral("GIVE_UP_AFTER"), 120.0);
    switches.planDelay = PlanDelay::seconds(environment);
    return switches;
}
