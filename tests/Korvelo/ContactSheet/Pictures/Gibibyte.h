#pragma once

#include <QtGlobal>

// One gibibyte: the unit the tests write memory sizes and cache limits in.
inline constexpr qint64 gib = qint64(1) << 30;
