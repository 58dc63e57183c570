#pragma once

#include <QPushButton>

// One answer to a question of the organiser, as a card: its label, the RECOMMENDED badge
// when it has it, and a detail line. The whole card is one checkable button whose mark
// shows whether it is the current answer; the caller decides which card is on and what
// a click does, the card itself changes nothing.
class OptionCard : public QPushButton
{
    Q_OBJECT

public:
    OptionCard(const QString &label, const QString &detail, bool recommended, bool on, QWidget *parent = nullptr);
};
