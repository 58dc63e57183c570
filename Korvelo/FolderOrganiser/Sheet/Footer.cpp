#include "Korvelo/FolderOrganiser/Sheet/Footer.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/FolderOrganiser/Presets.h"
#include "Korvelo/FolderOrganiser/Tree.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

QPushButton *footerButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    return button;
}

} // namespace

Footer::Footer(FO::Organiser &organiser, Defaults &settings, QWidget *parent)
    : QWidget(parent)
    , chooseFolder([this] { return askForFolder(); })
    , showFolder([this](const QString &folder) { UnopenedNotice::tell(this, FileManager::showItems({folder})); })
    , m_organiser(organiser)
    , m_settings(settings)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 18, 12);
    m_message = new QLabel(this);
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_remember = new QCheckBox(QStringLiteral("Start here next time"), this);
    m_remember->setAccessibleName(m_remember->text());
    connect(m_remember, &QCheckBox::toggled, &m_organiser, &FO::Organiser::setRememberIt);

    auto *cancel = footerButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_organiser.onCancel)
            m_organiser.onCancel();
    });
    auto *tryIt = footerButton(QStringLiteral("Try It in File Manager\u2026"), this);
    connect(tryIt, &QPushButton::clicked, this, &Footer::tryIt);

    // Naming a preset opens a popover under the button; Save stores it and closes it.
    auto *savePreset = footerButton(QStringLiteral("Save as Preset\u2026"), this);
    m_presetPopover = buildPresetPopover();
    connect(savePreset, &QPushButton::clicked, this, [this, savePreset] {
        m_presetPopover->adjustSize();
        m_presetPopover->move(savePreset->mapToGlobal(QPoint(0, savePreset->height())));
        m_presetPopover->show();
        m_presetName->setFocus();
    });

    auto *use = footerButton(QStringLiteral("Use These Folders"), this);
    use->setDefault(true);
    connect(use, &QPushButton::clicked, this, &Footer::use);

    row->addWidget(m_message, 1);
    row->addWidget(m_remember);
    row->addWidget(cancel);
    row->addWidget(tryIt);
    row->addWidget(savePreset);
    row->addWidget(use);

    auto showModel = [this] {
        m_message->setText(m_organiser.message());
        m_remember->setChecked(m_organiser.rememberIt());
    };
    connect(&m_organiser, &FO::Organiser::messageChanged, this, showModel);
    connect(&m_organiser, &FO::Organiser::rememberItChanged, this, showModel);
    showModel();
}

QFrame *Footer::buildPresetPopover()
{
    auto *popover = new QFrame(this, Qt::Popup);
    popover->setAccessibleName(QStringLiteral("Save as Preset"));
    popover->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(popover);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Save as Preset"), popover);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    m_presetName = new QLineEdit(popover);
    m_presetName->setAccessibleName(QStringLiteral("Preset name"));
    m_presetName->setPlaceholderText(QStringLiteral("Name"));
    m_presetName->setFixedWidth(240);
    auto *note = new QLabel(QStringLiteral("It appears under Start from, on every new project."), popover);
    note->setForegroundRole(QPalette::PlaceholderText);
    auto *buttons = new QHBoxLayout;
    auto *cancel = footerButton(QStringLiteral("Cancel"), popover);
    auto *save = footerButton(QStringLiteral("Save"), popover);
    save->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    connect(cancel, &QPushButton::clicked, popover, &QWidget::hide);
    connect(save, &QPushButton::clicked, this, &Footer::savePreset);
    connect(m_presetName, &QLineEdit::returnPressed, this, &Footer::savePreset);
    column->addWidget(title);
    column->addWidget(m_presetName);
    column->addWidget(note);
    column->addLayout(buttons);
    return popover;
}

void Footer::use()
{
    if (m_organiser.rememberIt())
        FO::Presets::setStartHere(m_organiser.setup(), m_settings);
    if (m_organiser.inProject && m_organiser.onUse)
        m_organiser.onUse(m_organiser.setup().folderPlan());
    else
        m_organiser.setMessage(QStringLiteral("These folders are ready for your next project."));
}

void Footer::tryIt()
{
    const std::optional<QString> folder = chooseFolder();
    if (!folder)
        return;
    try {
        const QString made = FO::Tree::make(m_organiser.setup(), *folder);
        showFolder(made);
        m_organiser.setMessage(QStringLiteral("Made in ") + QDir(*folder).dirName()
                               + QStringLiteral(". Faint rows were examples, so only the first of each is filled."));
    } catch (const std::filesystem::filesystem_error &error) {
        m_organiser.setMessage(QStringLiteral("Couldn't make the folders: ") + QString::fromLocal8Bit(error.what()));
    }
}

void Footer::savePreset()
{
    const QString name = m_presetName->text().trimmed();
    if (name.isEmpty() || !FO::Presets::save(name, m_organiser.setup(), m_settings))
        return;
    m_organiser.setStartFrom(name);
    m_organiser.setMessage(QStringLiteral("Saved \u201C%1\u201D. It's under Start from now.").arg(name));
    // The name stays: the popover reopens on it, to save a changed design over it.
    m_presetPopover->hide();
}

std::optional<QString> Footer::askForFolder()
{
    QFileDialog panel(window(), QStringLiteral("Choose an empty folder for the test. The project folder "
                                               "(and a Backup drive folder) are made inside it."));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Make Folders Here"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}
