/*
 * Keeps the state that outlives a single expansion: the user's variables, which go through the
 * settings at each call, and the clipboard provider, a function held in memory behind a lock.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

#include "Platform/Settings/Defaults.h"

#include <mutex>

namespace Variables {

namespace {

const QString userVariablesKey = QStringLiteral("userVariables");

std::mutex providerLock; // guards provider()

std::function<QString()> &provider()
{
    static std::function<QString()> installed = [] { return QString(); };
    return installed;
}

} // namespace

QMap<QString, QString> userVariables()
{
    const std::optional<QVariantMap> stored = Defaults::standard().dictionaryValue(userVariablesKey);
    if (!stored)
        return {};
    QMap<QString, QString> values;
    for (auto entry = stored->cbegin(); entry != stored->cend(); ++entry) {
        // One entry that is not a text voids the whole dictionary, not just itself.
        if (entry.value().typeId() != QMetaType::QString)
            return {};
        values.insert(entry.key(), entry.value().toString());
    }
    return values;
}

void setUserVariables(const QMap<QString, QString> &values)
{
    QVariantMap stored;
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        stored.insert(entry.key(), entry.value());
    Defaults::standard().setValue(userVariablesKey, stored);
}

QString clipboardText()
{
    // The provider is copied under the lock but called after its release, so a slow one blocks
    // nobody and one that installs another cannot deadlock. Calling an empty std::function would
    // throw, hence the test.
    std::function<QString()> current;
    {
        std::scoped_lock lock(providerLock);
        current = provider();
    }
    return current ? current() : QString();
}

void setClipboardProvider(std::function<QString()> next)
{
    std::scoped_lock lock(providerLock);
    provider() = std::move(next);
}

} // namespace Variables
