#pragma once

#include <QList>
#include <QWidget>

// The small row of coloured dots beside a folder in the navigator, one per colour of the
// folder's tags (FinderTags). Overlapping 9-point dots, each later one over the earlier;
// of more than three colours only the last three are drawn.
//
// Thread: main thread.
class TagDotsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int diameter = 9;
    // From one dot's left edge to the next.
    static constexpr int step = 5;
    static constexpr int mostDrawn = 3;

    explicit TagDotsView(QWidget *parent = nullptr);

    // Colour numbers, as FinderTags gives them; empty at creation. Set by the navigator
    // row, which the view is redrawn and resized for.
    const QList<int> &colours() const { return m_colours; }
    void setColours(const QList<int> &colours);

    // 9 high; 0 wide with no colours, 9 with one, 14 with two, 19 with three or more.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> m_colours;
};
