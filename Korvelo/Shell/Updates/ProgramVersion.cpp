/*
 * Hands out the build's two string macros, which must expand to literals.
 */
#include "Korvelo/Shell/Updates/ProgramVersion.h"

namespace ProgramVersion {

QString text()
{
    return QStringLiteral(KORVELO_VERSION);
}

QString licenceNotice()
{
    return QStringLiteral(KORVELO_LICENSE_NOTICE);
}

} // namespace ProgramVersion
