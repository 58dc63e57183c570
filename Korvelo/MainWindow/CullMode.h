#pragma once

#include <QString>

#include <optional>

class ParentWindow;

// Whether a sheet is culled in stacks or one by one, and the question that asks the user.
//
// Threads: main thread only.
class CullMode
{
public:
    explicit CullMode(ParentWindow &window);

    // Cull mode: remembered per sheet key in "cullMode", a default in "cullModeDefault".
    static std::optional<bool> savedMode(const QString &key);
    static void saveMode(const QString &key, bool stacked);
    static std::optional<bool> cullModeDefault();
    // Asks how to cull the sheet `name`; true for In Stacks. "Don't ask again" sets the
    // default.
    bool askMode(const QString &name);

private:
    ParentWindow &m_window;
};
