/*
 * Rebuilds the whole result list for a query and swaps it in as the scroll area's widget. The
 * matching entries and the notes come from SettingsEntry; a click on a row goes out as the chosen
 * signal with that row's entry. The member pointers refer to the list now showing, so widgets
 * obtained from rows() last until the next setQuery().
 */
#include "Korvelo/SettingsWindow/SettingsSearchResults.h"

#include "Korvelo/SettingsWindow/ResultRow.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsSearchResults::SettingsSearchResults(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(tr("Search results"));
}

QString SettingsSearchResults::headingFor(qsizetype hits, const QString &query)
{
    if (hits == 0)
        return tr("No settings match “%1”").arg(query);
    // The count goes in first; the suffix and query then go in together, so a "%2" typed by the
    // user is not taken for a placeholder. One hit for "nas" reads "1 setting match “nas”", three
    // read "3 settings match “nas”".
    return tr("%1 setting%2 match “%3”").arg(hits).arg(hits == 1 ? QString() : QStringLiteral("s"), query);
}

void SettingsSearchResults::setQuery(const QString &query)
{
    const QList<SettingsEntry> hits = SettingsEntry::hits(query);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(8);

    m_heading = new QLabel(headingFor(hits.size(), query));
    QFont font = m_heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setBold(true);
    m_heading->setFont(font);
    m_heading->setContentsMargins(0, 0, 0, 4);
    m_heading->setAccessibleName(m_heading->text());
    column->addWidget(m_heading);

    m_rows.clear();
    for (const SettingsEntry &entry : hits) {
        auto *row = new ResultRow(entry);
        // The entry is captured by value because hits ends with this call, while the row can be
        // clicked later.
        connect(row, &ResultRow::clicked, this, [this, entry] { emit chosen(entry); });
        column->addWidget(row);
        m_rows.append(row);
    }
    m_captions.clear();
    QStringList captions = SettingsEntry::pmNotes(query);
    // Notes can appear with or without matches; the suggestion is added last, and just when there
    // are no hits.
    if (hits.isEmpty())
        captions.append(tr("Try another word: “rating”, “editor”, “NAS”, “labels”, “shortcuts”."));
    for (const QString &text : captions) {
        QLabel *caption = SettingsControls::caption(text);
        column->addWidget(caption);
        m_captions.append(caption);
    }
    // The list is stretched to the viewport's height, so this takes up the spare room and keeps a
    // short list at the top.
    column->addStretch();
    setWidget(list); // deletes the previous list
}

QString SettingsSearchResults::heading() const
{
    // Empty until the first setQuery().
    return m_heading ? m_heading->text() : QString();
}

QStringList SettingsSearchResults::captions() const
{
    QStringList texts;
    for (const QLabel *caption : m_captions)
        texts.append(caption->text());
    return texts;
}
