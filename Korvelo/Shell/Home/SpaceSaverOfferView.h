#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The offer's content, 620 points wide on Space Saver's dark background: what Space
// Saver does, a picture of the launcher menu and of the drop window (pictures only), and
// the two answers. Accepting (also Return) writes the autostart entry and calls `close`;
// a failure shows in red and leaves the window open.
class SpaceSaverOfferView : public QWidget
{
    Q_OBJECT

public:
    SpaceSaverOfferView(std::function<void()> close, QWidget *parent = nullptr);

    // The last failure's sentence; empty while there was none.
    QString problem() const;

private:
    QWidget *header();
    QWidget *facts();
    QWidget *illustrations();
    QWidget *launcherMenuPicture();
    QWidget *dropWindowPicture();
    QWidget *buttons();
    void accept();

    std::function<void()> m_close;
    QLabel *m_problem;
};
