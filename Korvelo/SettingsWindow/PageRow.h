#pragma once

#include "Korvelo/SettingsWindow/SettingsPage.h"

#include <QAbstractButton>

// A page's row in the settings sidebar: its tile and title, on the accent colour while
// it is the page showing, drawn faint while a search finds nothing on it (it still works).
class PageRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PageRow(SettingsPage page, QWidget *parent = nullptr);

    SettingsPage page() const { return m_page; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }

    QSize sizeHint() const override;

    static constexpr qreal dimmedOpacity = 0.35;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const SettingsPage m_page;
    bool m_selected = false;
    bool m_dimmed = false;
};
