#pragma once

#include <QString>

namespace Tools {

// What the names of the hidden temporaries the photo tools rewrite photos through start
// with (PhotoRewrite's prefix); a rotation's have their own, ".kv-rot-".
inline const QString temporaryPrefix = QStringLiteral(".kv-tool-");

} // namespace Tools
