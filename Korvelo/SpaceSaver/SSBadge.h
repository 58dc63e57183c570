#pragma once

#include <QWidget>

class QLabel;

// The header of Space Saver's windows: the green tile, "Space Saver by Korvelo", and what
// every run has saved so far (left out while nothing has been), read at each showing.
//
// Main thread only.
class SSBadge : public QWidget
{
    Q_OBJECT

public:
    explicit SSBadge(QWidget *parent = nullptr);

    // Reads the saved total again.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_savedRow;
    QLabel *m_saved;
};
