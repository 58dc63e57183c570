/*
 * Builds the rows for filtering, the metadata template and renaming, and keeps them in step with
 * the ingest options. A user's change goes from the control straight to a setter on the options;
 * their change signals, and the model's new plans, then run refresh(), which reads the settings
 * back into the controls. The controls are therefore a view of the options and never the place
 * where a setting is kept. The two buttons lead out of the section through the hooks openTemplate
 * and openSequence.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMFilesSection.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Shared/Holding.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"
#include "Korvelo/IngestWindow/FolderIngest/PMRow.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using Filter = IngestSettings::Filter;
using LockFilter = IngestSettings::LockFilter;
using Source = IngestModel::TemplateSource;

QComboBox *picker(const QString &name)
{
    auto *box = new QComboBox;
    box->setAccessibleName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Selects by stored data, not by position, so the order of the items is free. The value must be
// one that was added: findData gives -1 for others, and the box then shows no choice.
void choose(QComboBox *box, int value)
{
    box->setCurrentIndex(box->findData(value));
}

} // namespace

PMFilesSection::PMFilesSection(IngestModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_lock(picker(tr("Locked photos")))
    , m_kind(picker(tr("Kind of file")))
    , m_rating(picker(tr("Stars")))
    , m_apply(new QCheckBox(tr("Apply to photos")))
    , m_templateButton(new QPushButton(tr("Metadata (IPTC) Template\u2026")))
    , m_source(new QButtonGroup(this))
    , m_rename(new QCheckBox)
    , m_template(new QLineEdit)
    , m_example(new MiddleElidedLabel)
{
    setAccessibleName(tr("Files and metadata"));
    // The boxes are filled before their signals are connected. Qt selects the first item added to
    // an empty box and emits currentIndexChanged for it, which with the connection in place would
    // overwrite the stored setting before refresh() reads it.
    for (LockFilter lock : IngestSettings::allLockFilters())
        m_lock->addItem(IngestSettings::toString(lock), int(lock));
    for (Filter kind : {Filter::all, Filter::raw, Filter::jpeg})
        m_kind->addItem(IngestSettings::title(kind), int(kind));
    for (int stars = 0; stars <= 5; ++stars)
        m_rating->addItem(ratingText(stars), stars);
    m_rating->setToolTip(tr("The stars given in the camera. A RAW+JPEG pair is copied together when either has them."));
    // On the state, not on clicks or activated: a screen reader changes it without either.
    connect(m_lock, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.options().setPmLockFilter(LockFilter(m_lock->itemData(index).toInt())); });
    connect(m_kind, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.options().setFilter(Filter(m_kind->itemData(index).toInt())); });
    connect(m_rating, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.options().setPmMinRating(m_rating->itemData(index).toInt()); });

    m_templateButton->setAccessibleName(m_templateButton->text());
    connect(m_apply, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setApplyTemplate);
    connect(m_templateButton, &QPushButton::clicked, this, [this] {
        // Tested at the click, so the host may set the hook at any time after construction.
        if (openTemplate)
            openTemplate(m_model.options().templateSource() == Source::local);
    });
    auto *sources = new QHBoxLayout;
    for (Source source : {Source::local, Source::global}) {
        auto *radio = new QRadioButton(IngestOptions::toString(source));
        radio->setAccessibleName(radio->text());
        radio->setToolTip(tr("Local: this Ingest's own template (your global one isn't changed). Global: the one used "
                             "everywhere."));
        // The id is the source's own value, which lets idToggled hand it back and refresh() find
        // the button by it.
        m_source->addButton(radio, int(source));
        sources->addWidget(radio);
    }
    sources->addStretch(1);
    connect(m_source, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Switching sources toggles two radios, one off and one on; only the one turned on names
        // the new source.
        if (checked)
            m_model.options().setTemplateSource(Source(id));
    });

    m_rename->setAccessibleName(tr("Rename"));
    m_template->setAccessibleName(tr("Rename as"));
    m_template->setPlaceholderText(QStringLiteral("{original}"));
    m_template->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *sequence = new QPushButton(tr("Set {seqn} var\u2026"));
    sequence->setAccessibleName(sequence->text());
    connect(m_rename, &QCheckBox::toggled, &m_model.options(), &IngestOptions::setPmRename);
    connect(m_template, &QLineEdit::textEdited, &m_model.options(), &IngestOptions::setRenameTemplate);
    connect(sequence, &QPushButton::clicked, this, [this] {
        if (openSequence)
            openSequence();
    });
    m_example->setFont(PMFonts::caption(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    m_example->setForegroundRole(QPalette::PlaceholderText);
    m_example->setAccessibleName(tr("Example name"));
    m_example->setMinimumWidth(40);

    auto *filters = new QVBoxLayout;
    filters->setSpacing(6);
    for (QComboBox *box : {m_lock, m_kind, m_rating})
        filters->addWidget(box, 0, Qt::AlignLeft);
    auto *applyLine = new QHBoxLayout;
    applyLine->setSpacing(8);
    applyLine->addWidget(m_apply);
    applyLine->addWidget(m_templateButton);
    applyLine->addStretch(1);
    auto *templateStack = new QVBoxLayout;
    templateStack->setSpacing(4);
    templateStack->addWidget(holding(applyLine));
    templateStack->addWidget(holding(sources));
    auto *renameLine = new QHBoxLayout;
    renameLine->setSpacing(8);
    renameLine->addWidget(m_rename);
    renameLine->addWidget(m_template, 1);
    renameLine->addWidget(sequence);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new PMRow(tr("Filter files"), holding(filters)));
    stack->addWidget(new PMRow(tr("Template"), holding(templateStack)));
    stack->addWidget(new PMRow(tr("Rename as"), holding(renameLine)));
    stack->addWidget(new PMRow(QString(), m_example));

    for (auto changed : {&IngestModel::plansChanged})
        connect(&m_model, changed, this, &PMFilesSection::refresh);
    for (auto changed : {&IngestOptions::pmLockFilterChanged, &IngestOptions::filterChanged,
                         &IngestOptions::pmMinRatingChanged, &IngestOptions::applyTemplateChanged,
                         &IngestOptions::templateSourceChanged, &IngestOptions::pmRenameChanged,
                         &IngestOptions::renameTemplateChanged})
        connect(&m_model.options(), changed, this, &PMFilesSection::refresh);
    // Last, so that the boxes have their items and the group its buttons before a value is looked
    // up in them.
    refresh();
}

// Wording by threshold: 0 lets unrated photos through, 1 asks for any rating at all, and from 2 up
// the number goes into the text, so 3 gives "Copy Photos Rated 3 Stars or More Only".
QString PMFilesSection::ratingText(int stars)
{
    if (stars == 0)
        return tr("Copy Rated and Unrated Photos");
    if (stars == 1)
        return tr("Copy Photos Rated in the Camera Only");
    return tr("Copy Photos Rated %1 Stars or More Only").arg(stars);
}

// Can run in the middle of a user's change, since the options' signal leads back here. The loop
// ends because Qt's combo boxes and buttons emit nothing when set to the state they already have.
void PMFilesSection::refresh()
{
    choose(m_lock, int(m_model.options().pmLockFilter()));
    choose(m_kind, int(m_model.options().filter()));
    choose(m_rating, m_model.options().pmMinRating());
    m_apply->setChecked(m_model.options().applyTemplate());
    m_source->button(int(m_model.options().templateSource()))->setChecked(true);
    m_rename->setChecked(m_model.options().pmRename());
    // setText() puts the cursor at the end, so it is skipped when the text already matches;
    // otherwise typing in the middle of a name would throw the cursor to the end at each key.
    if (m_template->text() != m_model.options().renameTemplate())
        m_template->setText(m_model.options().renameTemplate());
    m_template->setEnabled(m_model.options().pmRename());
    const std::optional<QString> preview = m_model.preview();
    // The preview appears only with renaming on and a name to show. With renaming off, or without
    // a preview, the line gives the current sequence number instead.
    m_example->setText(m_model.options().pmRename() && preview ? *preview
                                                      : QStringLiteral("Sequence = ") + SequenceNumber::current().text());
}

QString PMFilesSection::exampleLine() const
{
    return m_example->text();
}
