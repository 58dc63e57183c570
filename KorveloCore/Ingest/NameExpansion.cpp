/*
 * Keeps one process-wide set of expansion functions as a shared pointer to a const object, guarded
 * by a mutex. install() replaces the pointer, not the object, so a caller still holding what
 * current() gave it goes on with the old set unchanged.
 */
#include "KorveloCore/Ingest/NameExpansion.h"

#include <mutex>

namespace {

std::mutex installedLock;

// Fills each empty function with one that finds nothing, or for `codes` returns its text
// unchanged, so callers can call these without testing them first.
NameExpansion knowingNothing(NameExpansion expansion)
{
    if (!expansion.variable)
        expansion.variable = [](const QString &, const NameExpansion::Facts &) { return std::optional<QString>(); };
    if (!expansion.codes)
        expansion.codes = [](const QString &text) { return text; };
    if (!expansion.canonical)
        expansion.canonical = [](const QString &) { return std::optional<QString>(); };
    if (!expansion.iptcDate)
        expansion.iptcDate = [](const QString &, const QDateTime &) { return std::optional<QString>(); };
    if (!expansion.dateParts)
        expansion.dateParts = [](const QString &, const QDateTime &) { return std::optional<QString>(); };
    if (!expansion.iptcField)
        expansion.iptcField = [](const QString &) { return std::optional<QString>(); };
    return expansion;
}

std::shared_ptr<const NameExpansion> &installed()
{
    static std::shared_ptr<const NameExpansion> expansion =
        std::make_shared<const NameExpansion>(knowingNothing(NameExpansion()));
    return expansion;
}

} // namespace

std::shared_ptr<const NameExpansion> NameExpansion::current()
{
    std::scoped_lock lock(installedLock);
    return installed();
}

void NameExpansion::install(NameExpansion expansion)
{
    auto made = std::make_shared<const NameExpansion>(knowingNothing(std::move(expansion)));
    // Locked only once the new set is complete.
    std::scoped_lock lock(installedLock);
    installed() = std::move(made);
}
