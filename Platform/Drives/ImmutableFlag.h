#pragma once

#include <QString>

// The file system's immutable attribute (chattr +i), which stands where a file manager's
// "locked" flag stands on other systems: nobody, root included, may change, rename or
// delete such a file until it is cleared.
namespace ImmutableFlag {

// Whether the file carries it; false when it can't be asked (a missing file, a file
// system that has no such attribute). Follows symbolic links. Any thread.
bool isSet(const QString &path);

} // namespace ImmutableFlag
