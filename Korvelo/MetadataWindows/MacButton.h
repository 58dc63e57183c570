#pragma once

#include <QKeySequence>
#include <QPushButton>

#include <functional>

// A push button with a keyboard shortcut of its window and a tooltip, exactly as wide as
// its title: the rows of buttons of the metadata windows. A window that redraws its
// buttons hands each one a new Value; the next press then runs the new action.
//
// Thread: main thread only.
class MacButton : public QPushButton
{
    Q_OBJECT

public:
    struct Value
    {
        QString title;
        QKeySequence key; // empty: no shortcut
        QString help;     // empty: no tooltip
        std::function<void()> action;
    };

    explicit MacButton(Value value, QWidget *parent = nullptr);

    // The title is set only when it differs, so an unchanged button is left untouched;
    // the shortcut and tooltip follow the value, an empty one removing what was there.
    void apply(Value value);
    // The title as given: plain text, whose "&" shows as itself ("Save & Next"), never as
    // a mnemonic mark.
    const QString &title() const { return m_title; }

    // `help` followed by the key as the desktop writes it, in brackets: "Copies every
    // field of this photo (Ctrl+Shift+C)".
    static QString helpWithKey(const QString &help, const QKeySequence &key);

private:
    std::function<void()> m_action;
    QString m_title;
};
