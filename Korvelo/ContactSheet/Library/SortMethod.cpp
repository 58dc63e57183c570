/*
 * One table pairs each sort method with its text, and the rest reads from it: both text
 * conversions search it, allCases() copies its methods out and everyday() thins that list. The
 * table's order is therefore the order of both lists. Each list is built at its first call and
 * handed out by reference afterwards.
 */
#include "Korvelo/ContactSheet/Library/SortMethod.h"

#include <array>
#include <utility>

namespace SortMethods {

namespace {

const std::array<std::pair<SortMethod, const char16_t *>, 9> names{{
    {SortMethod::captureTime, u"Capture Time"},
    {SortMethod::modificationTime, u"Modification Time"},
    {SortMethod::filename, u"Filename"},
    {SortMethod::colorClass, u"Color Class"},
    {SortMethod::rating, u"Rating"},
    {SortMethod::faceSize, u"Face Size"},
    {SortMethod::arrangement, u"Arrangement"},
    {SortMethod::random, u"Random"},
    {SortMethod::custom, u"Custom"},
}};

} // namespace

QString toString(SortMethod method)
{
    for (const auto &[candidate, name] : names) {
        if (candidate == method)
            return QString::fromUtf16(name);
    }
    return {};
}

std::optional<SortMethod> fromString(const QString &text)
{
    for (const auto &[method, name] : names) {
        if (text == QStringView(name))
            return method;
    }
    return std::nullopt;
}

const QList<SortMethod> &allCases()
{
    static const QList<SortMethod> all = [] {
        QList<SortMethod> methods;
        for (const auto &entry : names)
            methods.append(entry.first);
        return methods;
    }();
    return all;
}

const QList<SortMethod> &everyday()
{
    static const QList<SortMethod> methods = [] {
        // A copy is thinned, so allCases() keeps its nine methods while this list ends up with
        // seven.
        QList<SortMethod> chosen = allCases();
        chosen.removeAll(SortMethod::faceSize);
        chosen.removeAll(SortMethod::custom);
        return chosen;
    }();
    return methods;
}

} // namespace SortMethods
