/*
 * Offers one click that stores a single name as owner of the listed cameras that have none.
 * refresh() derives visibility, enabled state and texts from the stored owners and ownName(), at
 * construction and at each CameraOwners::changed notification. giveAll() stores the name and then
 * runs the callback.
 */
#include "Korvelo/IngestWindow/Wizard/AllMineButton.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/Desktop/Notifications.h"

#include <algorithm>

namespace {

const QString creatorId = QStringLiteral("Creator/Photographer");

} // namespace

AllMineButton::AllMineButton(const QStringList &serials, std::function<void()> changed, QWidget *parent)
    : QPushButton(parent), m_serials(serials), m_changed(std::move(changed))
{
    setAccessibleName(QStringLiteral("All mine"));
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &AllMineButton::giveAll);
    // Delivery on the main thread is needed because refresh() changes widgets.
    Notifications::center().observe(CameraOwners::changed, this, [this](const Notification &) { refresh(); },
                                    Notifications::Delivery::MainThread);
    refresh();
}

std::optional<QString> AllMineButton::ownName()
{
    // A variable such as {owner} names nobody until a photo fills it in.
    const QString typed = MetadataTemplate::global().values.value(creatorId);
    const QStringList creators = IPTC::split(typed);
    // One brace anywhere rules out the whole text, even if it also holds a plain name. Of several
    // creators the first one counts.
    if (!creators.isEmpty() && !typed.contains(QLatin1Char('{')))
        return creators.first();
    return CameraOwners::mostCommonOwner();
}

void AllMineButton::refresh()
{
    // An empty list of serials gives false, so the button stays hidden for it.
    const bool unanswered = std::any_of(m_serials.cbegin(), m_serials.cend(),
                                        [](const QString &serial) { return !CameraOwners::name(serial); });
    setVisible(unanswered);
    const std::optional<QString> name = ownName();
    setEnabled(name.has_value());
    setText(name ? QStringLiteral("All mine (%1)").arg(*name) : QStringLiteral("All mine"));
    const QString why = name ? QStringLiteral("Gives every camera of this card without an owner to %1.").arg(*name)
                             : QStringLiteral("Type your name for one camera, or as Creator in the metadata template: "
                                              "All mine then gives it to the others.");
    setToolTip(why);
    setStatusTip(why);
    setAccessibleDescription(why);
}

void AllMineButton::giveAll()
{
    // Worked out afresh, since the template may have changed since the last refresh().
    const std::optional<QString> name = ownName();
    if (!name)
        return;
    for (const QString &serial : m_serials)
        if (!CameraOwners::name(serial))
            CameraOwners::set(serial, *name);
    if (m_changed)
        m_changed();
}
