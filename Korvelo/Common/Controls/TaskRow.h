#pragma once

#include <QString>

#include <optional>

// One row of the navigator's task list: a long piece of work with its progress, or its
// outcome once finished. `key` is handed back when the user dismisses the row, or takes
// the act it offers.
struct TaskRow
{
    enum class State { Working, Done, Problem };

    QString title;
    double fraction = 0;   // 0 to 1
    bool showsBar = false; // whether a progress bar is drawn
    std::optional<QString> detail;
    std::optional<QString> key;
    State state = State::Working;
    // The title of the one act the row offers ("Choose Again…", "Cancel"): a button that
    // hands `key` back, so a row without a key offers none. The act is what settles such
    // a row, so it has no dismiss button.
    std::optional<QString> action = std::nullopt;

    friend bool operator==(const TaskRow &, const TaskRow &) = default;

    // A key of a run's own ("upload-" and a new UUID for `kind` "upload"), by which its
    // row is written and taken away while other runs keep theirs.
    static QString runKey(const QString &kind);
};
