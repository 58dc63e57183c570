/*
 * Keeps the edited sequence text in its line edit and judges it with SequenceNumber::parse(),
 * which decides whether "Set" is enabled and whether reset() and set() do anything. Typing and
 * reset() both reach check() through textChanged, so the warning and the button follow the text.
 * The shared counter changes only in set().
 */
#include "Korvelo/MetadataWindows/SequenceView.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/MetadataWindows/PanelControls.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// `close` must hold a function: "Cancel" and set() call it unchecked.
SequenceView::SequenceView(const QString &text, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_close(std::move(close))
    , m_text(PanelControls::field(QStringLiteral("Next number:")))
    , m_invalid(new QLabel(QStringLiteral("must end in a number")))
{
    setAccessibleName(QStringLiteral("Set Sequence Variable"));
    m_text->setText(text);
    m_text->setFixedWidth(140);
    QPalette red = m_invalid->palette();
    red.setColor(QPalette::WindowText, SystemColors::red());
    m_invalid->setPalette(red);
    connect(m_text, &QLineEdit::textChanged, this, &SequenceView::check);
    connect(m_text, &QLineEdit::returnPressed, this, &SequenceView::set);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("Next number:")));
    numberRow->addWidget(m_text);
    numberRow->addWidget(m_invalid);
    numberRow->addStretch(1);

    // Fills m_set, which check() dereferences, so no text change may reach check() before this
    // line.
    QHBoxLayout *buttons = PanelControls::closingRow(this, QStringLiteral("Set"), [this] { set(); }, [this] { m_close(); }, &m_set);
    // Index 0 is ahead of the row's stretch, which puts "Reset" at the left edge, apart from
    // "Cancel" and "Set".
    buttons->insertWidget(0, PanelControls::button(QStringLiteral("Reset"), [this] { reset(); }));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(PanelControls::helpText(
        QStringLiteral("{seqn} is one counter shared by Ingest, Rename, Copy/Move and the Template. It must end in a "
                       "number; leading zeros set the width and anything before the number is kept as a prefix."),
        PanelControls::TextSize::Callout));
    layout->addLayout(numberRow);
    layout->addLayout(buttons);
    // The opening text was set before textChanged was connected, so it is judged here. By now the
    // layout has given the warning label its parent; shown earlier, it would open as a window of
    // its own.
    check();
}

QString SequenceView::text() const
{
    return m_text->text();
}

void SequenceView::check()
{
    const bool valid = SequenceNumber::parse(text()).has_value();
    m_invalid->setVisible(!valid);
    GreyedReason::enable(*m_set, valid, QStringLiteral("The sequence must end in a number."));
}

void SequenceView::reset()
{
    std::optional<SequenceNumber> number = SequenceNumber::parse(text());
    if (!number)
        return;
    // Only the value changes, so "IMG_0042" becomes "IMG_0001".
    number->value = 1;
    m_text->setText(number->text());
}

void SequenceView::set()
{
    // Return in the field arrives here even while "Set" is greyed, so the text is parsed again.
    const std::optional<SequenceNumber> number = SequenceNumber::parse(text());
    if (!number)
        return;
    SequenceNumber::setCurrent(*number);
    m_close();
}
