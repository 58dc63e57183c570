#pragma once

#include "Korvelo/SettingsWindow/SettingsEntry.h"

#include <QScrollArea>

class QLabel;
class ResultRow;

// The list that stands in place of the page while the search field holds text: a heading
// with the number of matches, one row per matching setting, notes on Photo Mechanic®
// settings with no counterpart here, and, without matches, a few words to try.
class SettingsSearchResults : public QScrollArea
{
    Q_OBJECT

public:
    explicit SettingsSearchResults(QWidget *parent = nullptr);

    // Shows the results of `query` (already trimmed, not empty).
    void setQuery(const QString &query);

    QString heading() const;
    QList<ResultRow *> rows() const { return m_rows; }
    // The notes and the closing suggestion, as shown.
    QStringList captions() const;

    static QString headingFor(qsizetype hits, const QString &query);

signals:
    void chosen(const SettingsEntry &entry);

private:
    QLabel *m_heading = nullptr;
    QList<ResultRow *> m_rows;
    QList<QLabel *> m_captions;
};
