#pragma once

#include <QtGlobal>

#include <optional>

// How many bytes a running process has read and written so far, files, pipes and sockets
// alike (the kernel's rchar and wchar). A transfer tool moves them only while its transfer
// moves: curl as the server takes the file, sftp as the server's acknowledgements come
// back, while ssh's keep-alives travel in a process of their own.
namespace ProcessTraffic {

// None once the process is gone, or where the kernel doesn't tell.
std::optional<qint64> bytesMoved(qint64 pid);

} // namespace ProcessTraffic
