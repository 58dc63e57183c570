/*
 * Lists the wedding's card folders with their photo counts, as the model gives them. Each of the
 * model signals connected in the constructor leads to refresh(), which hides the step for other
 * projects, throws the old rows away and builds new ones through row(). The explanation stands in
 * for the list while there are no cards.
 */
#include "Korvelo/IngestWindow/Wizard/WeddingCardsStep.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"

#include <QHBoxLayout>
#include <QLabel>

WeddingCardsStep::WeddingCardsStep(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setAccessibleName(QStringLiteral("Card folders"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_explanation = new QLabel(QStringLiteral("Each card gets its own folder in the wedding: Card 1 - Anna, "
                                              "Card 2 - Anna, Card 3 - Ben… (named for whose camera it was) with the "
                                              "card's own folders inside. Insert the cards."));
    m_explanation->setWordWrap(true);
    m_explanation->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    layout->addWidget(m_explanation);
    // A layout of its own for the rows, so refresh() can empty it without touching the explanation
    // above.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    layout->addLayout(m_rows);

    // The run's own folders show while it copies and after it (the model's shown list).
    for (auto changed : {&IngestModel::weddingCardsChanged, &IngestModel::plansChanged, &IngestModel::runningChanged,
                         &IngestModel::finishedChanged, &IngestModel::projectChanged})
        connect(&m_model, changed, this, &WeddingCardsStep::refresh);
    refresh();
}

QString WeddingCardsStep::photoCount(int photos)
{
    // Only 1 takes the singular: 0 gives "0 photos".
    return GroupedNumber::text(photos) + (photos == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
}

// A handful of cards: the rows are made afresh at each change.
void WeddingCardsStep::refresh()
{
    setVisible(m_model.forWedding());
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item doesn't
    // own its widget, so both are deleted, the widget first because it is reached through the
    // item.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto &cards = m_model.shownWeddingCards();
    for (const auto &card : cards)
        m_rows->addWidget(row(card.folder, card.photos));
    // Shown only for an empty list, so its request to insert the cards goes away with the first
    // row.
    m_explanation->setVisible(cards.isEmpty());
}

// The name keeps its end when cut: the card's own folder is what tells the rows apart.
QWidget *WeddingCardsStep::row(const QString &folder, int photos)
{
    auto *row = new QWidget;
    row->setAccessibleName(ShownText::visible(folder));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *name = new ElidedLabel(Qt::ElideLeft);
    name->setFullText(folder);
    // Read back from the label, so the spoken name and the label's full text agree even when the
    // visible text is cut.
    name->setAccessibleName(name->fullText());
    auto *count = new QLabel(photoCount(photos));
    count->setFont(PMFonts::caption(font()));
    count->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    // The folder's name is put before the count, as a screen reader landing on "12 photos" alone
    // couldn't tell which card it belongs to.
    count->setAccessibleName(name->fullText() + QStringLiteral(": ") + count->text());
    layout->addWidget(name, 1);
    layout->addSpacing(8);
    layout->addWidget(count);
    return row;
}
