#include "Korvelo/ExportWindow/RenameView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

RenameView::RenameView(RenameModel model, Close close, Rename rename, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_close(std::move(close))
    , m_rename(std::move(rename))
    , m_template(FormLabels::named(new QLineEdit(m_model.templateText), QStringLiteral("Renaming template")))
    , m_sequence(FormLabels::named(new QCheckBox(QStringLiteral("Sequence")), QStringLiteral("Sequence")))
    , m_start(FormLabels::named(new QLineEdit(m_model.seqText), QStringLiteral("Sequence start")))
    , m_notANumber(FormLabels::named(new QLabel(QStringLiteral("must end in a number")), QStringLiteral("must end in a number")))
    , m_count(FormLabels::named(new QLabel, QStringLiteral("Photos to rename")))
    , m_list(FormLabels::named(new QListWidget, QStringLiteral("New names")))
    , m_confirm(FormLabels::named(new QPushButton(QStringLiteral("Rename")), QStringLiteral("Rename")))
{
    setAccessibleName(QStringLiteral("Rename Photos"));
    m_sequence->setChecked(m_model.sequence);

    auto *snapshots = new SnapshotMenu(
        Snapshots::Kind::Rename, [this](const QString &name) { m_model.saveSnapshot(name); },
        [this](const QString &name) {
            m_model.loadSnapshot(name);
            m_template->setText(m_model.templateText);
            m_sequence->setChecked(m_model.sequence);
            refresh();
        },
        false);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Please enter the photo renaming string:")));
    header->addStretch();
    header->addWidget(snapshots);

    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(m_template);
    templateRow->addWidget(m_sequence);

    auto *reset = FormLabels::named(new QPushButton(QStringLiteral("Reset")), QStringLiteral("Reset"));
    reset->setToolTip(QStringLiteral("Start the sequence at 1 again"));
    m_start->setFixedWidth(90);
    QPalette warning = m_notANumber->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    m_notANumber->setPalette(warning);
    QFont caption = m_notANumber->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_notANumber->setFont(caption);
    auto *variables = new VariablesMenu([this](const QString &token) { m_template->setText(m_template->text() + token); });
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(new QLabel(QStringLiteral("{seqn} starts at")));
    startRow->addWidget(m_start);
    startRow->addWidget(reset);
    startRow->addWidget(m_notANumber);
    startRow->addStretch();
    startRow->addWidget(variables);

    QFont rowFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    rowFont.setPointSize(11);
    m_list->setFont(rowFont);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setWordWrap(false);
    m_list->setMinimumHeight(160);
    QPalette secondary = m_count->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    m_count->setPalette(secondary);

    auto *cancel = FormLabels::named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setAutoDefault(false);
    m_confirm->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addLayout(header);
    column->addLayout(templateRow);
    column->addLayout(startRow);
    column->addWidget(m_count);
    column->addWidget(m_list, 1);
    column->addLayout(buttons);

    connect(m_template, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.templateText = text;
        refresh();
    });
    connect(m_sequence, &QCheckBox::toggled, this, [this](bool on) {
        m_model.sequence = on;
        refresh();
    });
    connect(m_start, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.seqText = text;
        refresh();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        m_model.reset();
        m_start->setText(m_model.seqText);
    });
    // Another window (an ingest, an export) may take numbers while the sheet is open.
    connect(
        &Defaults::standard(), &Defaults::changed, this,
        [this](const QString &key) {
            if (key != QLatin1String(SequenceNumber::key))
                return;
            m_model.followCounter();
            m_start->setText(m_model.seqText);
            refresh();
        },
        Qt::QueuedConnection);
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    connect(m_confirm, &QPushButton::clicked, this, &RenameView::confirm);
    refresh();
}

QStringList RenameView::rows() const
{
    QStringList rows;
    for (int i = 0; i < m_list->count(); ++i)
        rows.append(m_list->item(i)->text());
    return rows;
}

void RenameView::refresh()
{
    const QStringList stems = m_model.stems();
    const QList<Photo> &photos = m_model.photos();
    m_list->clear();
    for (int i = 0; i < photos.size(); ++i) {
        const QString name = photos.at(i).name();
        const QString newName = stems.at(i) + u'.' + QFileInfo(name).suffix();
        m_list->addItem(QStringLiteral("%1. \"%2\" will become \"%3\"").arg(i + 1).arg(name, newName));
    }
    m_count->setText(FormLabels::photoCount(photos.size()) + QStringLiteral(" to rename:"));
    m_notANumber->setVisible(!m_model.start());
    m_confirm->setEnabled(m_model.valid());
}

void RenameView::confirm()
{
    if (!m_model.valid())
        return;
    const QStringList stems = m_model.commit();
    const Rename rename = m_rename;
    m_close();
    rename(stems);
}
