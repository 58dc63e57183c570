/*
 * Builds three combo boxes and converts between their selected items and a CullChoice. Each item
 * carries its value as item data, with an invalid QVariant for "Leave alone", so choice and
 * setChoice work from the data and not from the texts. The title lists and value lists are matched
 * by position and must be kept the same length and order.
 */
#include "Korvelo/MetadataWindows/CullPrefsRow.h"

#include "KorveloCore/Photos/ColorClasses.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace {

const QString leaveAlone = QStringLiteral("Leave alone");
constexpr int spacing = 14;

// A picker whose first item ("Leave alone") carries no value and the others their own.
QComboBox *picker(const QString &name, int width, const QStringList &titles, const QVariantList &values,
                  QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(name);
    box->setToolTip(name);
    box->setFixedWidth(width);
    box->setAttribute(Qt::WA_MacSmallSize);
    for (qsizetype at = 0; at < titles.size(); ++at)
        box->addItem(titles[at], values[at]);
    return box;
}

template<typename T>
std::optional<T> chosen(const QComboBox *box)
{
    // Invalid data means "Leave alone", or no item selected; a rating of 0 is valid data and comes
    // back as 0.
    const QVariant value = box->currentData();
    if (!value.isValid())
        return std::nullopt;
    return value.value<T>();
}

template<typename T>
void showValue(QComboBox *box, const std::optional<T> &value)
{
    // Changing the index would otherwise emit currentIndexChanged to anyone listening to the
    // picker.
    const QSignalBlocker quiet(box);
    // The test is whether a value is held, so 0 and false are looked up too. A rating of 3 is
    // found at index 4, after "Leave alone", 0, 1 and 2; a value with no item gives -1, which
    // becomes 0.
    box->setCurrentIndex(value ? std::max(0, box->findData(QVariant::fromValue(*value))) : 0);
}

QVariantList numbers(qint64 last)
{
    // For last = 5 this gives seven entries, the invalid one and 0 to 5, matching the seven rating
    // titles.
    QVariantList values{QVariant()};
    for (qint64 number = 0; number <= last; ++number)
        values.append(number);
    return values;
}

} // namespace

CullPrefsRow::CullPrefsRow(QWidget *parent)
    : QWidget(parent)
    , m_rating(picker(QStringLiteral("Rating"), 190, ratingTitles(), numbers(5), this))
    , m_colorClass(picker(QStringLiteral("Color Class"), 230, colorClassTitles(), numbers(8), this))
    , m_tag(picker(QStringLiteral("Tag"), 170, tagTitles(), {QVariant(), true, false}, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    using Field = CullChoice::Field;
    const std::pair<QComboBox *, Field> pickers[] = {
        {m_rating, Field::rating}, {m_colorClass, Field::colorClass}, {m_tag, Field::tagged}};
    for (const auto &[box, field] : pickers) {
        row->addWidget(box, 0, Qt::AlignVCenter);
        // activated comes only from the user's own picks, so setChoice never causes an edited
        // signal.
        connect(box, &QComboBox::activated, this, [this, field = field] { emit edited(field); });
    }
}

CullChoice CullPrefsRow::choice() const
{
    return {chosen<qint64>(m_rating), chosen<qint64>(m_colorClass), chosen<bool>(m_tag)};
}

void CullPrefsRow::setChoice(const CullChoice &choice)
{
    showValue(m_rating, choice.rating);
    showValue(m_colorClass, choice.colorClass);
    showValue(m_tag, choice.tagged);
}

QStringList CullPrefsRow::ratingTitles()
{
    QStringList titles{leaveAlone, QStringLiteral("Unrated")};
    for (int stars = 1; stars <= 5; ++stars)
        titles.append(QString(stars, QChar(0x2605)));
    return titles;
}

QStringList CullPrefsRow::colorClassTitles()
{
    const ColorClasses classes = ColorClasses::current();
    QStringList titles{leaveAlone};
    // Nine classes, 0 to 8, to match numbers(8); one without a name is shown as "No Color Class"
    // after its number.
    for (int number = 0; number <= 8; ++number)
        titles.append(QString::number(number) + QStringLiteral(": ")
                      + classes.name(number).value_or(QStringLiteral("No Color Class")));
    return titles;
}

QStringList CullPrefsRow::tagTitles()
{
    return {leaveAlone, QStringLiteral("Tagged"), QStringLiteral("Untagged")};
}
