#pragma once

#include <QList>
#include <QString>

#include <optional>

// The orders a contact sheet can take. The raw texts are the menu titles and the values
// of the setting "defaultSort".
enum class SortMethod {
    captureTime,
    modificationTime,
    filename,
    colorClass,
    rating,
    faceSize,    // person sheets only
    arrangement, // the sheet's manual order
    random,
    custom,      // the custom sort the sheet names
};

namespace SortMethods {

QString toString(SortMethod method);
// None for any text that is not exactly a raw text.
std::optional<SortMethod> fromString(const QString &text);

// Every method in declaration order.
const QList<SortMethod> &allCases();
// What the sort menu and the settings offer: all but face size and custom.
const QList<SortMethod> &everyday();

} // namespace SortMethods
