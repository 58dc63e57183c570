#pragma once

#include <QToolButton>

// A toolbar button that shows a switch by its look (the accent colour behind a white symbol
// while on) rather than by staying pressed; the owner sets the state after each press.
// Screen readers hear "on" or "off" as its value.
//
// Thread: main thread only.
class KeyButton : public QToolButton
{
    Q_OBJECT

public:
    // `symbol` names the bar symbol the button draws.
    KeyButton(const QString &symbol, const QString &label, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    bool isOn() const { return m_on; }
    // Records the state and tells screen readers; SheetToolbar::setKey also sets the look.
    void setOn(bool on);

private:
    QString m_symbol;
    bool m_on = false;
};
