/*
 * Ties a combo box and four check boxes to their settings in both directions. A change by the user
 * goes straight to the ingest's options, or to the program's defaults for the card notice, and a
 * change of the options comes back through refresh(), which sets all five controls again. The
 * options hold the truth; the controls keep no state of their own beyond what they show.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMAfterSection.h"

#include "Korvelo/IngestModel/Sources/CardDoneNotice.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/FolderIngest/PMRow.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

PMAfterSection::PMAfterSection(IngestModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_sheets(new QComboBox)
    , m_background(new QCheckBox(tr("Open Contact Sheets in background")))
    , m_eject(new QCheckBox(tr("Unmount Source Disk(s) after Ingest")))
    , m_cardDone(new QCheckBox(tr("Show when each card is safe to remove")))
    , m_stacks(new QCheckBox(tr("Prepare stacks while copying")))
{
    setAccessibleName(tr("Afterwards"));
    using Sheets = IngestModel::ContactSheets;
    // Filled before the connection below is made: the first item added becomes current, and would
    // otherwise write itself into the options. Each item carries its enum value as data, so the
    // stored choice doesn't depend on the position in the list.
    for (Sheets when : {Sheets::never, Sheets::during, Sheets::after})
        m_sheets->addItem(IngestOptions::toString(when), int(when));
    m_stacks->setToolTip(tr("Korvelo: stacks are ready when the sheet opens"));

    // On the state, not on clicks or activated: a screen reader changes it without either.
    connect(m_sheets, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.options().setPmContactSheets(Sheets(m_sheets->itemData(index).toInt())); });
    connect(m_background, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setPmSheetsInBackground);
    connect(m_eject, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setEjectWhenDone);
    connect(m_stacks, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setPrepareStacks);
    // The notice is the program's setting, not the ingest's: it is stored as it is and
    // not part of the window's snapshot.
    connect(m_cardDone, &QCheckBox::toggled, this,
            [](bool on) { Defaults::standard().setValue(CardDoneNotice::settingKey, on); });

    auto *checks = new QWidget;
    auto *checkStack = new QVBoxLayout(checks);
    checkStack->setContentsMargins(0, 0, 0, 0);
    checkStack->setSpacing(4);
    for (QCheckBox *check : {m_background, m_eject, m_cardDone, m_stacks})
        checkStack->addWidget(check);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new PMRow(tr("Open"), m_sheets));
    stack->addWidget(new PMRow(QString(), checks));

    for (auto changed : {&IngestOptions::pmContactSheetsChanged, &IngestOptions::pmSheetsInBackgroundChanged,
                         &IngestOptions::ejectWhenDoneChanged, &IngestOptions::prepareStacksChanged})
        connect(&m_model.options(), changed, this, &PMAfterSection::refresh);
    refresh();
}

// Setting a control emits its signal, which writes the same value back to the options. This can't
// go round endlessly, since a combo box or check box that already holds the value emits nothing.
void PMAfterSection::refresh()
{
    m_sheets->setCurrentIndex(m_sheets->findData(int(m_model.options().pmContactSheets())));
    m_background->setChecked(m_model.options().pmSheetsInBackground());
    m_eject->setChecked(m_model.options().ejectWhenDone());
    // Read afresh here, as no signal connected above reports a change of this setting.
    m_cardDone->setChecked(CardDoneNotice::on());
    m_stacks->setChecked(m_model.options().prepareStacks());
}
