#pragma once

#include <QLabel>

// A hint of the organiser's screens: its lead-in in the organiser's blue, then the rest,
// on a box tinted with that blue. It takes the width it is given and wraps.
class Tip : public QLabel
{
    Q_OBJECT

public:
    Tip(const QString &title, const QString &text, QWidget *parent = nullptr);
};
