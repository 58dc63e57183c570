#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QWidget>

// Where a client's own list of folders is pasted: the text, "Cancel" and "Add" (the
// default button), which adds "Client's folders" holding one folder a line. The text
// lives with the screen that opened the box, so it shows again when the box reopens.
class PasteBox : public QWidget
{
    Q_OBJECT

public:
    PasteBox(FO::Organiser &organiser, QString &text, int height, QWidget *parent = nullptr);

signals:
    // Cancel or Add: the screen puts its add buttons back.
    void closed();
};
