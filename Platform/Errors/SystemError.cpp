/*
 * Turns an errno value into text through a C locale made once and kept.
 */
#include "Platform/Errors/SystemError.h"

#include <cstring>
#include <locale.h>

namespace SystemError {

QString describe(int error)
{
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return QString::fromLocal8Bit(::strerror_l(error, cLocale));
}

} // namespace SystemError
