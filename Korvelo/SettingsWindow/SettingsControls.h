#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The controls the settings pages are made of, each bound to its setting
// (DefaultsBinding) and named for assistive technology.
namespace SettingsControls {

using Items = QList<std::pair<QString, QVariant>>; // label, stored value

// A pop-up labelled `label` in `form`, bound to `key`; `anchor` (when given) marks its row.
QComboBox *picker(QFormLayout *form, const QString &label, const Items &items, const QString &key,
                  const QVariant &fallback, const QString &anchor = {});
// A pop-up named `name` bound to `key`, for a layout of the caller's.
QComboBox *picker(const QString &name, const Items &items, const QString &key, const QVariant &fallback);
// A check box across the form's width, bound to `key`.
QCheckBox *toggle(QFormLayout *form, const QString &text, const QString &key, bool fallback, const QString &anchor = {});
// A check box bound to `key`, for a layout of the caller's.
QCheckBox *toggle(const QString &text, const QString &key, bool fallback, QWidget *parent = nullptr);
// Two radio buttons in a column named `name`, bound to a Boolean (off by default): the
// first stands for off, the second for on.
QWidget *radioPair(const QString &off, const QString &on, const QString &key, const QString &name);
// A caption in the small font and the secondary colour, wrapping.
QLabel *caption(const QString &text, QWidget *parent = nullptr);
// "Open in Its Own Window": hands `command` ("showShortcuts:", "setCodes:") to `send`,
// which asks the application to open that tool in a window of its own.
QPushButton *ownWindow(const std::function<void(const QString &command)> &send, const QString &command);
// A titled section holding a form of its own.
QGroupBox *section(const QString &title, QFormLayout **form);
// A titled section holding a column, headed by an empty row of no height that carries
// `anchor`, so a jump to the section lands on its top.
QGroupBox *anchoredSection(const QString &title, const QString &anchor, QVBoxLayout **column);
// A thin horizontal line between blocks.
QWidget *divider();
// A form in the standard layout of the settings pages.
QFormLayout *form(QWidget *page);

} // namespace SettingsControls
