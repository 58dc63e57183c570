/*
 * Carries one setting between the stored defaults and a control, in both directions. A change of
 * the key reaches settingChanged(), which reads the value again and hands it to the show function;
 * a change in the control goes through store() to `write` or to the defaults. The show functions
 * of toggle(), picker() and radio() block the control's signals, so showing a value does not store
 * it.
 */
#include "Korvelo/SettingsWindow/DefaultsBinding.h"

#include "Platform/Settings/Defaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Tests whether a value is there, not what it is: a stored false, 0 or empty text wins over the
// fallback.
template <typename T>
QVariant orFallback(const std::optional<T> &stored, const QVariant &fallback)
{
    return stored ? QVariant::fromValue(*stored) : fallback;
}

// The item carrying `value`; numbers compare as numbers, so 1 finds the item of 1.0.
int itemOf(const QComboBox *combo, const QVariant &value)
{
    for (int index = 0; index < combo->count(); ++index) {
        const QVariant data = combo->itemData(index);
        // The tolerance applies only when both sides are doubles: 0.1 + 0.2 finds the item of 0.3.
        // Anything else must be equal as a QVariant.
        const bool numbers = data.typeId() == QMetaType::Double && value.typeId() == QMetaType::Double;
        if (numbers ? std::abs(data.toDouble() - value.toDouble()) < 1e-9 : data == value)
            return index;
    }
    return -1;
}

} // namespace

// `show` is called before the constructor returns, so what it captures must be ready by then.
DefaultsBinding::DefaultsBinding(QWidget *control, QString key, QVariant fallback, Show show)
    : QObject(control)
    , m_key(std::move(key))
    , m_fallback(std::move(fallback))
    , m_show(std::move(show))
{
    connect(&Defaults::standard(), &Defaults::changed, this, &DefaultsBinding::settingChanged);
    m_show(value());
}

QVariant DefaultsBinding::read(const QString &key, const QVariant &fallback)
{
    const Defaults &settings = Defaults::standard();
    // The fallback's type picks the reader, so it must be exactly one of these four. A plain int
    // is QMetaType::Int, not LongLong, and would get the fallback back without the settings being
    // read; pass a qint64.
    switch (fallback.typeId()) {
    case QMetaType::Bool: return orFallback(settings.boolValue(key), fallback);
    case QMetaType::QString: return orFallback(settings.stringValue(key), fallback);
    case QMetaType::LongLong: return orFallback(settings.integerValue(key), fallback);
    case QMetaType::Double: return orFallback(settings.doubleValue(key), fallback);
    default: return fallback;
    }
}

void DefaultsBinding::store(const QVariant &value)
{
    // `write` is looked up at each store, so it can be set after the binding is made.
    if (write)
        write(value);
    else
        Defaults::standard().setValue(m_key, value);
}

void DefaultsBinding::settingChanged(const QString &key)
{
    if (key == m_key)
        m_show(value());
}

DefaultsBinding *DefaultsBinding::toggle(QCheckBox *box, const QString &key, bool fallback)
{
    auto *binding = new DefaultsBinding(box, key, fallback, [box](const QVariant &value) {
        // Without this, removing the key while the box differs from the default would flip the
        // box, emit toggled and store the default.
        const QSignalBlocker quiet(box);
        box->setChecked(value.toBool());
    });
    QObject::connect(box, &QCheckBox::toggled, binding, [binding](bool on) { binding->store(on); });
    return binding;
}

// The combo needs its items before this call: the value is looked up among them at once, and a
// first item added later would become current and be stored as if chosen.
DefaultsBinding *DefaultsBinding::picker(QComboBox *combo, const QString &key, const QVariant &fallback)
{
    auto *binding = new DefaultsBinding(combo, key, fallback, [combo](const QVariant &value) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(itemOf(combo, value));
    });
    // The binding's own showing is blocked above, so a change is the user's, however made
    // (a click, the arrow keys, a screen reader).
    QObject::connect(combo, &QComboBox::currentIndexChanged, binding,
                     [binding, combo](int index) { binding->store(combo->itemData(index)); });
    return binding;
}

DefaultsBinding *DefaultsBinding::radio(QAbstractButton *off, QAbstractButton *on, const QString &key, bool fallback)
{
    // The group makes the two exclude each other even when they have different parents. It belongs
    // to `on`, as the binding does.
    auto *group = new QButtonGroup(on);
    group->addButton(off);
    group->addButton(on);
    auto *binding = new DefaultsBinding(on, key, fallback, [off, on](const QVariant &value) {
        const QSignalBlocker quietOff(off);
        const QSignalBlocker quietOn(on);
        (value.toBool() ? on : off)->setChecked(true);
    });
    // `on` unchecks as `off` is checked, and the other way round, however either is chosen.
    QObject::connect(on, &QAbstractButton::toggled, binding, [binding](bool checked) { binding->store(checked); });
    return binding;
}
