#pragma once

class QLineEdit;
class QString;

// A field's grey hint (its placeholder), shown whole: the field is never narrower than the
// hint needs, where a layout would otherwise cut it short with "…".
//
// Thread: main thread only.
namespace LineEditHint {

void show(QLineEdit &field, const QString &hint);

} // namespace LineEditHint
