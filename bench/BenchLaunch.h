#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// A program launched as a user's desktop launches it, timed from outside: from the moment
// before its start to the moments it marks on the paint-marks file (KV_PAINT_MARKS, see
// the program's PaintMarks), on the X display and session bus of the benchmark's own
// environment (run under xvfb-run and dbus-run-session).
namespace BenchLaunch {

// Empty when there is an X display to launch on; otherwise why not.
QString missingDisplay();

// Starts `program` with `arguments`, a home and XDG folders of its own (settings with no
// Home screen, the welcome seen and a way of culling chosen), waits for each of `marks` or
// `limit`, stops it there for `whileStopped` (what it did after the marks must not count),
// then ends it as a session does (SIGTERM; killed when it takes over a minute). Each
// mark's seconds after the start; nothing when the program could not start or a mark did
// not come.
std::optional<QMap<QString, double>> secondsToMarks(const QString &program, const QStringList &arguments,
                                                    const QStringList &marks, std::chrono::seconds limit,
                                                    const std::function<void()> &whileStopped = {});

} // namespace BenchLaunch
