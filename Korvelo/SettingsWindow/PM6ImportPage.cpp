#include "Korvelo/SettingsWindow/PM6ImportPage.h"

#include "Korvelo/SettingsWindow/SettingsControls.h"
#include "KorveloCore/Metadata/EditingAids/PM6Importer.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PM6ImportPage::PM6ImportPage(std::function<void()> imported, QWidget *parent)
    : QWidget(parent)
    , m_imported(std::move(imported))
    , m_result(SettingsControls::caption(QString()))
{
    setAccessibleName(tr("Import from Photo Mechanic 6"));
    auto *column = new QVBoxLayout(this);
    auto *what = new QLabel(tr("Take your Photo Mechanic 6 settings: colour classes, label lines, Metadata Template, "
                               "single-key and auto-advance choices, wrap-around, {seqn}, Info text, print and slide "
                               "show text."));
    what->setWordWrap(true);
    what->setAccessibleName(what->text());
    column->addWidget(what);
    auto *button = new QPushButton(tr("Import from Photo Mechanic 6"));
    button->setAccessibleName(button->text());
    connect(button, &QPushButton::clicked, this, &PM6ImportPage::runImport);
    column->addWidget(button, 0, Qt::AlignLeft);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setAccessibleName(tr("Import result"));
    column->addWidget(m_result);
    column->addStretch();
}

void PM6ImportPage::runImport()
{
    m_result->setText(PM6Importer::resultText(PM6Importer::run(true)));
    m_result->setAccessibleDescription(m_result->text());
    if (m_imported)
        m_imported();
}

QString PM6ImportPage::result() const
{
    return m_result->text();
}
