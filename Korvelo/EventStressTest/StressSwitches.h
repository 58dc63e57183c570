#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The event stress run's switches, read once from the environment at its start. A switch
// counts as set when present with any value, the empty text included; a value that is no
// number falls back to the default or is dropped, as each field says. A plain value.
struct StressSwitches
{
    // Pause between the end of one hand-in's copy and the next hand-in ("GAP", 5 s).
    double gap = 5.0;
    // Interval of the culling changes ("RATE_EVERY", 0.25 s).
    double rateEvery = 0.25;
    // Cards a hand-in: 2 when "PAIRS" is set.
    int cardsPerHandIn = 1;
    // The test project gets the photographer first and RAWS / FINALS ("MODERN").
    bool modern = false;
    // "SWITCH_AT": hand-in number and folder; absent unless the value splits in two at its
    // first colon and the first part is a whole number.
    struct Switch
    {
        int handIn = 0;
        QString folder;
    };
    std::optional<Switch> switchAt;
    // "CARD_IMAGES": the card folders' disk images, in card order.
    QStringList cardImages;
    // "PULL_CARD": the hand-in whose card is pulled, and after how many copied files.
    struct Pull
    {
        int handIn = 0;
        int afterCopied = 0;
    };
    std::optional<Pull> pullCard;
    // "PULL_BACKUP" with "BACKUP_IMG": seconds after set-up to pull the backup drive, and
    // seconds later to plug it back in.
    struct BackupPull
    {
        double after = 0;
        double backAfter = 0;
        QString image;
    };
    std::optional<BackupPull> pullBackup;
    bool addToFirst = false;
    bool clockSync = false;
    // "FILLER": a file on the backup drive to free room with once the backup is stuck.
    std::optional<QString> filler;
    // The end of the event's backup wait: seconds without progress before the filler goes
    // ("FILLER_AFTER", 20 s) and before the run gives up ("GIVE_UP_AFTER", 120 s).
    double fillerAfter = 20.0;
    double giveUpAfter = 120.0;
    // Seconds each ingest plan takes longer to make ("PLAN_DELAY", none): a slow disk, so
    // the run's steps after a replan meet a plan still being made.
    double planDelay = 0.0;

    static StressSwitches read(const QProcessEnvironment &environment);

    // The parts of `text` split at every `separator`, empty parts dropped, that read as
    // numbers (whole ones with `whole`, an optional sign allowed).
    static QList<double> numbers(const QString &text, QChar separator, bool whole);
};
