/*
 * Builds the rows that decide which folders a copy makes, and shows or hides them to suit the
 * choices. Edits run from a control to a setter on the ingest options; refresh() goes the other
 * way, reading the options into the controls and working out what depends on them: the rows shown,
 * whether the sequence field is enabled, and the two explanatory notes. The settings live in the
 * options alone, so hiding a row loses nothing.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMFoldersSection.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Shared/Holding.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"
#include "Korvelo/IngestWindow/FolderIngest/PMRow.h"
#include "KorveloCore/Ingest/Settings/PMFolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *monospacedField(const QString &placeholder, const QString &name)
{
    auto *field = new QLineEdit;
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(name);
    return field;
}

QLabel *note()
{
    auto *label = new QLabel;
    label->setFont(PMFonts::caption(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Puts `text` into `field` without moving the cursor when the field already says it.
void showText(QLineEdit *field, const QString &text)
{
    // Typing reaches the options, whose signal leads back here through refresh(). Calling
    // setText() even then would send the cursor to the end: after inserting x into ab to make axb,
    // it would jump past the b.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

PMFoldersSection::PMFoldersSection(IngestModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_structure(new QComboBox)
    , m_copyInto(new QComboBox)
    , m_name(monospacedField(QStringLiteral("{job}"), tr("Folder name")))
    , m_useSequence(new QCheckBox(tr("Use folder sequence:")))
    , m_sequence(monospacedField(QStringLiteral("01"), tr("Folder sequence")))
    , m_sequenceNote(note())
    , m_photoDates(new QCheckBox(tr("Date variables use each photo's own date, like Photo Mechanic\u00AE")))
    , m_merge(new QCheckBox(tr("Merge Disks into same destination")))
    , m_mergeNote(note())
    , m_onlyForSeveral(new QCheckBox(tr("Make a folder for each card only when there's more than one")))
{
    setAccessibleName(tr("Folders"));
    // Each item carries its enum value as an int, which the handlers cast back and refresh()
    // searches for. Filling comes before connecting, since the first item added changes the
    // current index and would be stored as the user's choice.
    for (auto structure : PMFolders::allStructures())
        m_structure->addItem(PMFolders::toString(structure), QVariant::fromValue(int(structure)));
    m_structure->setToolTip(tr("What happens to the card's own folders (DCIM, 100OMSYS\u2026). \"ignore\" puts every "
                               "photo straight into the destination; \"preserve\" copies those folders too."));
    for (auto into : PMFolders::allCopyInto())
        m_copyInto->addItem(PMFolders::toString(into), QVariant::fromValue(int(into)));
    m_sequence->setFixedWidth(60);
    m_sequence->setToolTip(tr("The next number. Its zeros set the digits: 01 gives 01, 02\u2026; 001 gives 001, 002\u2026"));
    m_photoDates->setToolTip(tr("Ticked, a folder name like {year4}-{month0} puts each photo in the folder for the month "
                                "it was taken. Unticked, date variables are the day of the ingest."));
    m_onlyForSeveral->setToolTip(tr("Unticked, every card gets a folder named after it, even on its own. Ticked, a "
                                    "single card's photos go straight into the destination."));

    // On the state, not on clicks or activated: a screen reader changes it without either.
    connect(m_structure, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.options().setPmStructure(IngestSettings::SourceStructure(m_structure->itemData(index).toInt()));
    });
    connect(m_copyInto, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.options().setPmCopyInto(IngestSettings::CopyInto(m_copyInto->itemData(index).toInt()));
    });
    // textEdited comes from the user's editing alone, not from setText(), so what refresh() writes
    // into the two fields is not sent back to the options.
    connect(m_name, &QLineEdit::textEdited, &m_model.options(), &IngestOptions::setPmFolderName);
    connect(m_sequence, &QLineEdit::textEdited, &m_model.options(), &IngestOptions::setPmFolderSequence);
    connect(m_useSequence, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setPmUseFolderSequence);
    connect(m_photoDates, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setPmPhotoDates);
    connect(m_merge, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setPmMergeDisks);
    connect(m_onlyForSeveral, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setPmDiskFolderOnlyForSeveral);

    auto *sequenceLine = new QHBoxLayout;
    sequenceLine->setSpacing(8);
    sequenceLine->addWidget(m_useSequence);
    sequenceLine->addWidget(m_sequence);
    sequenceLine->addWidget(m_sequenceNote, 1);
    auto *mergeStack = new QVBoxLayout;
    mergeStack->setSpacing(2);
    mergeStack->addWidget(m_merge);
    m_mergeNote->setContentsMargins(20, 0, 0, 0);
    mergeStack->addWidget(m_mergeNote);

    // These three rows belong to the folder's name and are shown or hidden as a group. Both
    // m_nameRows and m_severalRow have to be set before refresh() runs, as it uses them.
    m_nameRows = {new PMRow(tr("Folder name"), m_name), new PMRow(QString(), holding(sequenceLine)),
                  new PMRow(QString(), m_photoDates)};
    m_severalRow = new PMRow(QString(), m_onlyForSeveral);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new PMRow(tr("Source structure"), m_structure));
    stack->addWidget(new PMRow(tr("Copy photos"), m_copyInto));
    for (PMRow *row : m_nameRows)
        stack->addWidget(row);
    stack->addWidget(new PMRow(QString(), holding(mergeStack)));
    stack->addWidget(m_severalRow);

    for (auto changed : {&IngestOptions::pmStructureChanged, &IngestOptions::pmCopyIntoChanged,
                         &IngestOptions::pmFolderNameChanged, &IngestOptions::pmFolderSequenceChanged,
                         &IngestOptions::pmPhotoDatesChanged, &IngestOptions::pmMergeDisksChanged,
                         &IngestOptions::pmDiskFolderOnlyForSeveralChanged})
        connect(&m_model.options(), changed, this, &PMFoldersSection::refresh);
    // Only now do the rows have this widget as their parent, through the stack. refresh() calls
    // setVisible(), and showing a widget without a parent would open it as a window of its own.
    refresh();
}

void PMFoldersSection::refresh()
{
    m_structure->setCurrentIndex(m_structure->findData(int(m_model.options().pmStructure())));
    m_copyInto->setCurrentIndex(m_copyInto->findData(int(m_model.options().pmCopyInto())));
    // Where the chosen way of copying needs no folder name the rows go, but their fields are still
    // filled below, so they are up to date when they return.
    const bool named = PMFolders::needsName(m_model.options().pmCopyInto());
    for (PMRow *row : m_nameRows)
        row->setVisible(named);
    showText(m_name, m_model.options().pmFolderName());
    showText(m_sequence, m_model.options().pmFolderSequence());
    const bool sequenced = m_model.options().pmUseFolderSequence();
    m_useSequence->setChecked(sequenced);
    m_sequence->setEnabled(sequenced);
    const bool merged = m_model.options().pmMergeDisks();
    // Three cases: no sequence gives an empty note; a sequence with merged disks says one number
    // serves the whole ingest; a sequence without merging says each card takes the next.
    m_sequenceNote->setText(!sequenced ? QString()
                            : merged   ? tr("one number for the whole ingest")
                                       : tr("each card gets the next number"));
    m_photoDates->setChecked(m_model.options().pmPhotoDates());
    m_merge->setChecked(merged);
    m_mergeNote->setText(merged ? tr("Every card's photos go into the same folder.")
                                : tr("Each card's photos go into a folder named after the card."));
    // With merged disks the cards share a folder, so the question of when to give each its own
    // disappears.
    m_severalRow->setVisible(!merged);
    m_onlyForSeveral->setChecked(m_model.options().pmDiskFolderOnlyForSeveral());
}

// Asks isHidden(), not isVisible(): the latter is false until the window is on screen, while this
// reflects what refresh() decided. The first row can answer for all three because they switch
// together.
bool PMFoldersSection::nameRowsShown() const
{
    return !m_nameRows.first()->isHidden();
}

bool PMFoldersSection::severalRowShown() const
{
    return !m_severalRow->isHidden();
}
