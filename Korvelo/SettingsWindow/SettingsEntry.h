#pragma once

#include "Korvelo/SettingsWindow/SettingsPage.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row of the settings search index: a setting described in the user's words and under
// the name and place Photo Mechanic® gives it. The page marks the setting with the row's
// anchor (SettingMark), where a chosen result scrolls to.
struct SettingsEntry
{
    QString title;
    QString detail; // may be empty
    SettingsPage page;
    QString anchor;
    QString words; // lower case, never shown
    QString pm;    // where Photo Mechanic® keeps it; empty when it has no counterpart

    // Page title, "|", anchor, "|", title: no two rows share it.
    QString id() const;
    // Every space-separated word of `query` stands somewhere in the title, detail, words, pm
    // text or page title, letter case ignored (accents are not folded). No words: a match.
    bool matches(const QString &query) const;

    // The fixed index of 48 rows, in result order.
    static const QList<SettingsEntry> &all();
    // The rows matching `query`, in index order.
    static QList<SettingsEntry> hits(const QString &query);
    // The notes on Photo Mechanic® settings with no counterpart here whose name holds the
    // whole query or lies within it, ordered by name.
    static QStringList pmNotes(const QString &query);
};
