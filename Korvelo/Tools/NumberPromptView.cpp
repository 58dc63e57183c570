#include "Korvelo/Tools/NumberPromptView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Tools/PromptForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int fieldWidth = 100;

QString shown(double value)
{
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

NumberPromptView::NumberPromptView(const QString &title, const QString &note, const QString &unit, double value,
                                   std::function<void()> close, Go go, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_field(FormLabels::named(new QLineEdit(shown(value), this), title))
{
    QVBoxLayout *rows = PromptForm::column(this, PromptForm::rowSpacing);
    rows->addWidget(PromptForm::heading(title, this));
    auto *field = new QHBoxLayout;
    m_field->setFixedWidth(fieldWidth);
    field->addWidget(m_field);
    field->addWidget(new QLabel(unit, this));
    field->addStretch();
    rows->addLayout(field);
    if (!note.isEmpty())
        rows->addWidget(PromptForm::explanation(note, this));
    // What the field holds counts as soon as it reads as a number, so OK takes what is
    // typed without a Return first; anything else keeps the last number.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool isNumber = false;
        const double typed = QLocale().toDouble(text, &isNumber);
        // The locale reads "inf" and "nan" too, which are no count of anything.
        if (isNumber && std::isfinite(typed))
            m_value = typed;
    });
    connect(m_field, &QLineEdit::editingFinished, this, [this] { m_field->setText(shown(m_value)); });
    PromptForm::buttons(rows, std::nullopt, QStringLiteral("OK"), close, [this, go = std::move(go)] { go(m_value); },
                        this);
}
