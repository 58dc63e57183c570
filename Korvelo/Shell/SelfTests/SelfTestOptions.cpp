/*
 * Holds the option list and the search of the arguments for one of its entries. The list is built
 * once, on the first call of all(), and the same object is returned after that, so callers can
 * keep the reference. An option counts as a self-test only when it stands in this list.
 */
#include "Korvelo/Shell/SelfTests/SelfTestOptions.h"

namespace SelfTestOptions {

const QStringList &all()
{
    static const QStringList options{
        QStringLiteral("--autotest"),         QStringLiteral("--sorttest"),
        QStringLiteral("--c2patest"),         QStringLiteral("--keytest"),
        QStringLiteral("--clicktest"),        QStringLiteral("--selectstest"),
        QStringLiteral("--navtest"),          QStringLiteral("--offdatetest"),
        QStringLiteral("--sheetloupetest"),   QStringLiteral("--progresstest"),
        QStringLiteral("--jumptest"),         QStringLiteral("--finalstest"),
        QStringLiteral("--makefolders"),      QStringLiteral("--livesheettest"),
        QStringLiteral("--printtest"),        QStringLiteral("--dialogtest"),
        QStringLiteral("--stacktest"),        QStringLiteral("--lockfiltertest"),
        QStringLiteral("--menutest"),         QStringLiteral("--pastetest"),
        QStringLiteral("--projecttest"),      QStringLiteral("--newprojecttest"),
        QStringLiteral("--backupstresstest"), QStringLiteral("--clocktest"),
        QStringLiteral("--rawtimestest"),     QStringLiteral("--forgettestprojects"),
        QStringLiteral("--eventstresstest"),  QStringLiteral("--droptest"),
        QStringLiteral("--emailtest"),        QStringLiteral("--keyworddroptest"),
        QStringLiteral("--ratetest"),         QStringLiteral("--videoingesttest"),
        QStringLiteral("--videoprojecttest"),
    };
    return options;
}

bool isSelfTestRun(const QStringList &arguments)
{
    // An empty list, or one with only the program's path, gives false.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // The match is whole and case-sensitive: "--keytest=1" or "--KeyTest" doesn't count.
        if (all().contains(arguments[i]))
            return true;
    }
    return false;
}

} // namespace SelfTestOptions
