/*
 * Maps colour class numbers to names and back, and keeps the set the whole process shares.
 * current() fills the shared slot from the settings when it is empty and hands out copies, while
 * setCurrent() replaces its content outright.
 */
#include "KorveloCore/Photos/ColorClasses.h"

#include "Platform/Settings/Defaults.h"

#include <mutex>

namespace {

std::mutex currentLock;

// Hands out a bare reference, so callers must hold currentLock for as long as they use it.
std::optional<ColorClasses> &currentSlot()
{
    static std::optional<ColorClasses> slot;
    return slot;
}

} // namespace

ColorClasses::ColorClasses(QStringList names, bool syncLabel)
    : m_names(std::move(names))
    , m_syncLabel(syncLabel)
{
}

std::optional<QString> ColorClasses::name(qint64 number) const
{
    if (number < 1 || number > 8 || number > m_names.size())
        return std::nullopt;
    return m_names.at(number - 1);
}

std::optional<int> ColorClasses::number(const QString &label) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        // With duplicate names the lowest class wins.
        if (m_names.at(i).compare(label, Qt::CaseInsensitive) == 0)
            return int(i + 1);
    }
    return std::nullopt;
}

ColorClasses ColorClasses::pm6Qel()
{
    return ColorClasses({QStringLiteral("Red"), QStringLiteral("Yellow"), QStringLiteral("Green"), QStringLiteral("Blue"),
                         QStringLiteral("Purple"), QStringLiteral("Cyan"), QStringLiteral("Brown"), QStringLiteral("Trash")},
                        true);
}

ColorClasses ColorClasses::fromSettings()
{
    const Defaults &settings = Defaults::standard();
    const std::optional<QStringList> names = settings.stringListValue(QStringLiteral("colorClassNames"));
    // A list of another length is dropped whole, and the stored sync setting with it: pm6Qel() has
    // sync on.
    if (!names || names->size() != 8)
        return pm6Qel();
    return ColorClasses(*names, settings.boolValue(QStringLiteral("syncColorClassLabel")).value_or(true));
}

ColorClasses ColorClasses::current()
{
    {
        std::scoped_lock lock(currentLock);
        if (currentSlot())
            return *currentSlot();
    }
    // Read outside the lock: the settings are another subsystem. Two threads racing here
    // read the same settings; the first to store wins and the other takes its value.
    ColorClasses fromStore = fromSettings();
    std::scoped_lock lock(currentLock);
    // Asked again because the lock was released in between; a set stored meanwhile, by
    // setCurrent() too, must not be overwritten with the settings' values.
    if (!currentSlot())
        currentSlot() = std::move(fromStore);
    return *currentSlot();
}

void ColorClasses::setCurrent(const ColorClasses &classes)
{
    std::scoped_lock lock(currentLock);
    currentSlot() = classes;
}
