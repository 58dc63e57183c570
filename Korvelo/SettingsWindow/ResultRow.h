#pragma once

#include "Korvelo/SettingsWindow/SettingsEntry.h"

#include <QAbstractButton>

// One search result: the page's tile, the setting's title, its detail, and the page's title
// with Photo Mechanic®'s place of the same setting; a chevron says it leads there.
class ResultRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ResultRow(SettingsEntry entry, QWidget *parent = nullptr);

    const SettingsEntry &entry() const { return m_entry; }
    // The third line: the page's title, then "  ·  " and the pm text when there is one.
    QString placeLine() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont smaller(qreal factor) const;

    const SettingsEntry m_entry;
};
