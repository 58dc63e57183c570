#pragma once

#include <QAbstractButton>

// A shortcut of the project panel ("Find People", "Find Words"): a glass card holding the
// symbol's badge, a title and a caption of at most two lines. The whole card is the
// button; it never shows a hover look of its own.
//
// Thread: main thread only.
class ShortcutCard : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 13;

    ShortcutCard(const QString &symbol, const QString &title, const QString &caption, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_caption;
};
