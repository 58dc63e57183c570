/*
 * Holds the answers given in the live request sheet and turns them into the texts it shows. The
 * plug-in's settings are taken once, at construction, and seed the preset; switching between a new
 * request and the last one replaces that preset. The texts are worked out from the current answers
 * on each call, so a caller asks again after a change.
 */
#include "Korvelo/Selects/LiveRequests/LiveRequestModel.h"

#include "KorveloCore/Selects/LiveRequestNames.h"
#include "Platform/Settings/Defaults.h"

namespace {

const QString exportKey = QStringLiteral("liveRequestExport");

} // namespace

// The initialiser of preset calls defaultPreset(), which reads settings, so settings has to stay
// declared before preset in the class.
LiveRequestModel::LiveRequestModel(int count, std::optional<LiveRequests::Request> last, qint64 next, bool rawsAndFinals)
    : count(count)
    , last(std::move(last))
    , next(next)
    , rawsAndFinals(rawsAndFinals)
    , settings(LightroomLink::settings())
    , preset(defaultPreset())
    , m_export(Defaults::standard().boolValue(exportKey).value_or(false))
{
}

QString LiveRequestModel::defaultPreset() const
{
    // With no default named the first preset stands in; with no presets at all, value(0) gives an
    // empty string, which means no preset.
    return settings.defaultPreset.value_or(settings.presets.value(0));
}

QString LiveRequestModel::lastPreset() const
{
    // Dereferences last unchecked, so a caller first makes sure there is one, as setAddToLast()
    // does. A last request without a preset gives an empty string and doesn't fall back to the
    // default.
    const QString kept = last->preset.value_or(QString());
    // A preset since removed in Lightroom can't be offered, and the pop-up would show no
    // choice at all: the default stands in, which the photographer can still change.
    if (!kept.isEmpty() && !settings.presets.contains(kept))
        return defaultPreset();
    return kept;
}

void LiveRequestModel::setAddToLast(bool on)
{
    m_addToLast = on;
    // Both directions overwrite preset, so one picked by hand is lost when the choice of request
    // changes.
    preset = on && last ? lastPreset() : defaultPreset();
}

void LiveRequestModel::setExportNow(bool on)
{
    m_export = on;
    Defaults::standard().setValue(exportKey, on);
}

QString LiveRequestModel::title() const
{
    return QStringLiteral("Send %1 Photo%2 to Live-Requests").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString LiveRequestModel::requestTitle(const QDateTime &now) const
{
    if (m_addToLast && last)
        return last->title();
    LiveRequests::Request fresh;
    fresh.number = next;
    fresh.at = now;
    fresh.name = LiveRequestNames::cleaned(name);
    return fresh.title();
}

QString LiveRequestModel::note(const QDateTime &now) const
{
    const QString title = requestTitle(now);
    const QString folder = LiveRequestNames::parentFolder(rawsAndFinals).replace(u'/', QStringLiteral(" \u203A "))
                           + QStringLiteral(" \u203A ") + LiveRequestNames::folderName(title);
    QString note = QStringLiteral("In Lightroom: Live-Requests \u203A ") + title + QStringLiteral(", with the preset on");
    note += m_export ? QStringLiteral(", and exported as it is to ") + folder + u'.'
                     : QStringLiteral(", ready to edit. Then export it anywhere, or to ") + folder
                           + QStringLiteral(" (Plug-in Extras \u203A Export Live Request to Its Folder).");
    if (settings.presets.isEmpty())
        note += QStringLiteral(" Choose your presets in Lightroom: Library \u203A Plug-in Extras \u203A Korvelo Settings.");
    if (!settings.lightroomOpen(now))
        note += QStringLiteral(" Lightroom isn't open: it happens when you open this event's catalogue.");
    return note;
}
