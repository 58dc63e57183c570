#include "Platform/TextOrder.h"

#include <QCollator>
#include <QLocale>

namespace TextOrder {

namespace {

QCollator makeCollator()
{
    QLocale locale;
    // Qt's collator compares plain code units in the C locale and ignores numeric mode
    // there, which would put "IMG_10" before "IMG_2".
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

// QCollator prepares itself lazily on first use, so one instance must not be shared by
// threads.
const QCollator &collator()
{
    thread_local const QCollator instance = makeCollator();
    return instance;
}

} // namespace

int compare(const QString &a, const QString &b)
{
    const int order = collator().compare(a, b);
    return order != 0 ? order : a.compare(b);
}

Key::Key(const QString &text)
    : m_collation(collator().sortKey(text))
    , m_text(text)
{
}

int Key::compare(const Key &other) const
{
    const int order = m_collation.compare(other.m_collation);
    return order != 0 ? order : m_text.compare(other.m_text);
}

void sort(QStringList &names)
{
    std::vector<QString> items(names.cbegin(), names.cend());
    sortBy(items, [](const QString &name) { return name; });
    names = QStringList(items.cbegin(), items.cend());
}

} // namespace TextOrder
