#pragma once

#include "Korvelo/SettingsWindow/SettingsPage.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <optional>

class PageRow;
class QLineEdit;
class QToolButton;

// The left column of the settings window: the search field above the list of pages.
// It keeps no state of its own: the window tells it the page showing, the search text
// and the pages a search finds something on, and hears the user's choices through its
// signals.
class SettingsSidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 218;

    explicit SettingsSidebar(QWidget *parent = nullptr);

    // A row is selected when it is `current` and the search field is empty; with
    // `pagesWithHits` given, the rows of other pages are dimmed.
    void showState(SettingsPage current, const QString &search,
                   const std::optional<QSet<SettingsPage>> &pagesWithHits);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    PageRow *row(SettingsPage page) const { return m_rows.value(page); }

signals:
    // A row was clicked: the window shows the page and ends any search.
    void pageChosen(SettingsPage page);
    void searchEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *searchBox();
    QWidget *pageList();

    QLineEdit *m_search;
    QToolButton *m_clear;
    QHash<SettingsPage, PageRow *> m_rows;
};
