/*
 * Clears the omit-grouping flag on a copy of the default locale, then formats.
 */
#include "Korvelo/Common/Text/GroupedNumber.h"

#include <QLocale>

namespace GroupedNumber {

QString text(qint64 value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

} // namespace GroupedNumber
