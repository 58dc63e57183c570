#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The slim bar over a network sheet's grid that offers to build its thumbnails: the
// offer's sentence on the left and the buttons "Build Thumbnails", "Not Now" and "Don't
// Ask Again" against the right edge. The controller fills it and answers the buttons;
// the sheet container lays it out over its full width while it is not hidden.
//
// Thread: main thread.
class ThumbOfferBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 34;

    // Hidden, with an empty sentence.
    explicit ThumbOfferBar(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QPushButton *build() const { return m_build; }
    QPushButton *notNow() const { return m_notNow; }
    QPushButton *never() const { return m_never; }

    // The offer's sentence, cut at its tail when the bar is too narrow for it.
    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    QLabel *m_label;
    QPushButton *m_build;
    QPushButton *m_notNow;
    QPushButton *m_never;
    QString m_text;
};
