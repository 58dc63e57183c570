/*
 * Keeps one process-wide set of naming functions and lets it be replaced while other threads use
 * it. Whatever is installed first passes through a step that fills its empty functions, so callers
 * can invoke each one without testing it. Readers receive a shared pointer to a constant set, and
 * one mutex guards the exchange of that pointer.
 */
#include "KorveloCore/Ingest/Settings/NameExpansion.h"

#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <mutex>

namespace {

std::mutex installedLock;

// Fills what the installer left empty with the process's own engines; the variable
// tokens of file names know nothing until an installer supplies them.
NameExpansion completed(NameExpansion expansion)
{
    // Calling an empty std::function throws, so even the function with no engine behind it gets a
    // body that answers "no value".
    if (!expansion.variable)
        expansion.variable = [](const QString &, const NameExpansion::Facts &) { return std::optional<QString>(); };
    if (!expansion.codes)
        expansion.codes = [](const QString &text) { return CodeReplacements::shared().expand(text); };
    if (!expansion.canonical) {
        expansion.canonical = [](const QString &alias) -> std::optional<QString> {
            const auto found = Variables::aliases().constFind(alias);
            if (found == Variables::aliases().cend())
                return std::nullopt;
            return *found;
        };
    }
    if (!expansion.iptcDate)
        expansion.iptcDate = [](const QString &name, const QDateTime &date) { return Variables::iptcDateValue(name, date); };
    if (!expansion.dateParts)
        expansion.dateParts = [](const QString &name, const QDateTime &date) { return Variables::dateParts(name, date); };
    if (!expansion.iptcField)
        expansion.iptcField = [](const QString &name) { return Variables::iptcField(name); };
    return expansion;
}

std::shared_ptr<const NameExpansion> &installed()
{
    // Built on the first call. Both callers hold installedLock while they use the returned
    // reference, and a new caller must do the same.
    static std::shared_ptr<const NameExpansion> expansion = std::make_shared<const NameExpansion>(completed(NameExpansion()));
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
    // The new set is finished before the lock is taken, so readers wait only for the pointer to
    // change. A reader that already holds the old set keeps it alive until it lets go.
    auto made = std::make_shared<const NameExpansion>(completed(std::move(expansion)));
    std::scoped_lock lock(installedLock);
    installed() = std::move(made);
}
