#pragma once

#include <QString>

namespace SystemError {

// strerror() in the C locale, so error sentences read the same on every machine.
QString describe(int error);

} // namespace SystemError
