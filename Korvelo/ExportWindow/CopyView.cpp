#include "Korvelo/ExportWindow/CopyView.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/IngestModel/IngestModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QCheckBox *checkBox(const QString &title, bool &bound)
{
    auto *box = FormLabels::named(new QCheckBox(title), title);
    box->setChecked(bound);
    QObject::connect(box, &QCheckBox::toggled, box, [&bound](bool on) { bound = on; });
    return box;
}

QLineEdit *field(const QString &name, QString &bound)
{
    auto *edit = FormLabels::named(new QLineEdit(bound), name);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&bound](const QString &text) { bound = text; });
    return edit;
}

QLabel *boxed(const QString &text, Qt::Alignment alignment)
{
    auto *label = new QLabel(text);
    label->setFixedWidth(70);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

CopyView::CopyView(std::shared_ptr<CopyModel> model, Close close, Run run, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_close(std::move(close))
    , m_run(std::move(run))
    , m_renameTemplate(field(QStringLiteral("Rename template"), m_model->renameTemplate))
    , m_renameOn(checkBox(QStringLiteral("Rename copied/moved photos as:"), m_model->renameOn))
    , m_destinations(new QButtonGroup(this))
    , m_subfolder(field(QStringLiteral("Subfolder"), m_model->subfolder))
    , m_folder(FormLabels::named(new QLabel, QStringLiteral("Destination folder")))
    , m_folderSub(field(QStringLiteral("Subfolder under the folder"), m_model->folderSub))
    , m_confirm(new QPushButton)
{
    setAccessibleName(QStringLiteral("Copy/Move Photos"));
    chooseFolder = [this](const QString &message) { return FolderPanel::choose(this, message); };
    CopyModel &m = *m_model;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(9);

    auto *pairing = FormLabels::named(new QComboBox, QStringLiteral("RAW+JPEG handling"));
    for (FileOps::Pairing each : FileOps::allPairings())
        pairing->addItem(FileOps::toString(each));
    pairing->setCurrentIndex(int(FileOps::allPairings().indexOf(m.pairing)));
    connect(pairing, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model->pairing = FileOps::allPairings().value(index); });
    auto *pairingRow = new QHBoxLayout;
    pairingRow->addWidget(new QLabel(QStringLiteral("RAW+JPEG handling")));
    pairingRow->addWidget(pairing, 1);
    column->addLayout(pairingRow);

    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(checkBox(QStringLiteral("Apply Metadata Template to copied files"), m.applyTemplate));
    auto *openTemplate = FormLabels::named(new QPushButton(QStringLiteral("Metadata (IPTC) Template\u2026")),
                               QStringLiteral("Metadata (IPTC) Template"));
    openTemplate->setFlat(true);
    connect(openTemplate, &QPushButton::clicked, this, [] {
        if (IngestModel::openTemplate)
            IngestModel::openTemplate(false);
    });
    templateRow->addWidget(openTemplate);
    templateRow->addStretch();
    column->addLayout(templateRow);

    QCheckBox *move = checkBox(QStringLiteral("Move photos (delete originals)"), m.move);
    connect(move, &QCheckBox::toggled, this, &CopyView::refresh);
    column->addWidget(move);
    column->addWidget(checkBox(QStringLiteral("Overwrite files existing at destination"), m.overwrite));
    column->addWidget(checkBox(QStringLiteral("Copy WAV files"), m.copyWAV));
    addRenameRow(column);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    addDestinationRows(column);
    column->addWidget(checkBox(QStringLiteral("Open destination as a Contact Sheet"), m.openAfter));
    column->addStretch();

    auto *count = FormLabels::named(new QLabel(FormLabels::photoCount(m.photos().size())), QStringLiteral("Photos to copy"));
    QPalette secondary = count->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    count->setPalette(secondary);
    auto *cancel = FormLabels::named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setAutoDefault(false);
    m_confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    connect(m_confirm, &QPushButton::clicked, this, &CopyView::confirm);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(count);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    refresh();
}

void CopyView::addRenameRow(QVBoxLayout *column)
{
    connect(m_renameOn, &QCheckBox::toggled, this, &CopyView::refresh);
    auto *variables = new VariablesMenu([this](const QString &token) {
        m_renameTemplate->setText(m_renameTemplate->text() + token);
        m_renameOn->setChecked(true);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_renameOn);
    row->addWidget(m_renameTemplate, 1);
    row->addWidget(variables);
    column->addLayout(row);
}

void CopyView::addDestinationRows(QVBoxLayout *column)
{
    column->addWidget(new QLabel(QStringLiteral("Destination:")));
    const QList<CopyModel::Destination> destinations = CopyModel::allDestinations();
    for (int i = 0; i < destinations.size(); ++i) {
        const QString title = CopyModel::toString(destinations.at(i));
        auto *button = FormLabels::named(new QRadioButton(title), title);
        m_destinations->addButton(button, i);
        column->addWidget(button);
    }
    m_destinations->button(int(destinations.indexOf(m_model->destination)))->setChecked(true);
    ButtonChoice::onChosen(m_destinations, this, [this](int id) {
        m_model->destination = CopyModel::allDestinations().value(id);
        refresh();
    });

    auto *subfolderRow = new QHBoxLayout;
    subfolderRow->addWidget(boxed(QStringLiteral("Subfolder:"), Qt::AlignLeading));
    subfolderRow->addWidget(m_subfolder, 1);
    column->addLayout(subfolderRow);

    auto *choose = FormLabels::named(new QPushButton(QStringLiteral("Choose\u2026")), QStringLiteral("Choose"));
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &CopyView::chooseDestinationFolder);
    QPalette secondary = m_folder->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    m_folder->setPalette(secondary);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(boxed(QStringLiteral("Folder:"), Qt::AlignLeading));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(choose);
    column->addLayout(folderRow);

    m_folderSub->setPlaceholderText(QStringLiteral("subfolder (optional)"));
    auto *subRow = new QHBoxLayout;
    subRow->addWidget(boxed(QStringLiteral("+"), Qt::AlignTrailing));
    subRow->addWidget(m_folderSub, 1);
    column->addLayout(subRow);
}

void CopyView::refresh()
{
    const CopyModel &m = *m_model;
    m_renameTemplate->setEnabled(m.renameOn);
    m_subfolder->setEnabled(m.destination == CopyModel::Destination::subfolder);
    m_folderSub->setEnabled(m.destination == CopyModel::Destination::folder);
    const QString path = m.folder.value_or(QStringLiteral("(none)"));
    m_folder->setText(m_folder->fontMetrics().elidedText(path, Qt::ElideMiddle, 330));
    m_folder->setToolTip(path);
    const QString verb = m.move ? QStringLiteral("Move") : QStringLiteral("Copy");
    m_confirm->setText(verb);
    m_confirm->setAccessibleName(verb);
    GreyedReason::enable(*m_confirm, m.destination != CopyModel::Destination::folder || m.folder.has_value(),
                         QStringLiteral("Choose the folder to %1 the photos to first.").arg(verb.toLower()));
}

void CopyView::chooseDestinationFolder()
{
    const std::optional<QString> chosen = chooseFolder(QStringLiteral("Choose the destination folder"));
    if (!chosen)
        return;
    m_model->folder = *chosen;
    m_model->destination = CopyModel::Destination::folder;
    const QSignalBlocker shownBelow(m_destinations);
    m_destinations->button(int(CopyModel::allDestinations().indexOf(CopyModel::Destination::folder)))->setChecked(true);
    refresh();
}

void CopyView::confirm()
{
    if (!m_confirm->isEnabled())
        return;
    m_model->save();
    std::optional<QString> picked;
    if (m_model->destination == CopyModel::Destination::pick) {
        const qsizetype count = m_model->photos().size();
        picked = chooseFolder(QStringLiteral("Copy ") + FormLabels::photoCount(count) + QStringLiteral(" to"));
        if (!picked)
            return;
    }
    const Run run = m_run;
    const std::shared_ptr<CopyModel> model = m_model;
    m_close();
    run(model, picked);
}
