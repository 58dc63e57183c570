#pragma once

#include <chrono>

// The program's end while cards are copied or backups made: copies not begun are left for
// next time (the ledger and the backup journal know them), those under way may finish.
namespace CopiesAtQuit {

// How long the copies under way get: a file each, on a drive that answers.
inline constexpr std::chrono::seconds finishing{10};

// Whether every copy ended within `limit`. One that did not is stuck in a drive that
// stopped answering; the process must then leave without the exit handlers, whose
// library cleanup would pull the hashing and file state from under it.
bool end(std::chrono::milliseconds limit = finishing);

} // namespace CopiesAtQuit
