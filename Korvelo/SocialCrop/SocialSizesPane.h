#pragma once

#include "KorveloCore/Export/SocialSize.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

// Settings › Social Sizes: the user's social sizes, one row each (name, width, height,
// shape, remove), a size added or the standard list put back. Every change is stored at
// once; rows not yet usable (a blank name, a side of 0) stay on screen but are not stored.
//
// Thread: main thread only.
class SocialSizesPane : public QWidget
{
    Q_OBJECT

public:
    explicit SocialSizesPane(QWidget *parent = nullptr);

    // "4:5" for a shape in small whole numbers, else "1.91:1"; empty without positive sides.
    static QString shape(const SocialSize &size);

    const QList<SocialSize> &sizes() const { return m_sizes; }

private:
    void showRows();
    void addRow(int at);
    void change(int at, const SocialSize &size);
    void store() const;

    QList<SocialSize> m_sizes;
    QGridLayout *m_grid;
    QList<QLabel *> m_shapes;
};
