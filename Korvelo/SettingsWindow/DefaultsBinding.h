#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QWidget;

// Ties one settings control to one key with its default. The control shows the stored
// value when it has the default's type (Boolean, text, whole number, number), else the
// default; the default is never written, so a removed key shows it again. The control
// follows every change of the key, from this page, another page showing the same setting
// or a reset, and stores the user's changes at once.
//
// The binding is the control's child and lives as long as it. Main thread only.
class DefaultsBinding : public QObject
{
    Q_OBJECT

public:
    using Show = std::function<void(const QVariant &value)>;

    // Calls `show` with the value now and after every change of `key`.
    DefaultsBinding(QWidget *control, QString key, QVariant fallback, Show show);

    // The stored value when it has the default's type, else the default.
    static QVariant read(const QString &key, const QVariant &fallback);
    QVariant value() const { return read(m_key, m_fallback); }
    const QString &key() const { return m_key; }
    // Stores a value the user chose; `write` replaces the plain store for a setting whose
    // owner stores it itself.
    void store(const QVariant &value);
    std::function<void(const QVariant &value)> write;

    // A check box bound to a Boolean.
    static DefaultsBinding *toggle(QCheckBox *box, const QString &key, bool fallback);
    // A pop-up whose items carry the stored values as their data; a value no item carries
    // shows no item, until the user picks one.
    static DefaultsBinding *picker(QComboBox *combo, const QString &key, const QVariant &fallback);
    // Two radio buttons standing for off and on.
    static DefaultsBinding *radio(QAbstractButton *off, QAbstractButton *on, const QString &key, bool fallback);

private:
    void settingChanged(const QString &key);

    const QString m_key;
    const QVariant m_fallback;
    const Show m_show;
};
