#pragma once

#include <QString>

// The program's version and licence, as the build gives them (the project's version and
// the commit it was built from; the licence's notice), in one place for `--version`, the
// About box, the update check and the support mail.
namespace ProgramVersion {

// "0.1.0", or "0.1.0+git1234.g0f11b94" for a build of a commit after the version's tag.
QString text();
QString licenceNotice();

} // namespace ProgramVersion
