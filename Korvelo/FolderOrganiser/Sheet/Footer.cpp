#include "Korvelo/FolderOrganiser/Sheet/Footer.h"

#include "Korvelo/Common/FileManager.h"
#include "Korvelo/FolderOrganiser/Presets.h"
#include "Korvelo/FolderOrganiser/Tree.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    , showFolder([](const QString &folder) { FileManager::showItems({folder}); })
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

    // Naming a preset opens a field beside the button; Save stores it and closes it.
    auto *savePreset = footerButton(QStringLiteral("Save as Preset\u2026"), this);
    m_presetName = new QLineEdit(this);
    m_presetName->setAccessibleName(QStringLiteral("Preset name"));
    m_presetName->setPlaceholderText(QStringLiteral("Preset name"));
    m_savePreset = footerButton(QStringLiteral("Save"), this);
    m_presetName->hide();
    m_savePreset->hide();
    connect(savePreset, &QPushButton::clicked, this, [this] {
        m_presetName->show();
        m_savePreset->show();
        m_presetName->setFocus();
    });
    connect(m_savePreset, &QPushButton::clicked, this, &Footer::savePreset);
    connect(m_presetName, &QLineEdit::returnPressed, this, &Footer::savePreset);

    auto *use = footerButton(QStringLiteral("Use These Folders"), this);
    use->setDefault(true);
    connect(use, &QPushButton::clicked, this, &Footer::use);

    row->addWidget(m_message, 1);
    row->addWidget(m_remember);
    row->addWidget(cancel);
    row->addWidget(tryIt);
    row->addWidget(savePreset);
    row->addWidget(m_presetName);
    row->addWidget(m_savePreset);
    row->addWidget(use);

    auto showModel = [this] {
        m_message->setText(m_organiser.message());
        m_remember->setChecked(m_organiser.rememberIt());
    };
    connect(&m_organiser, &FO::Organiser::messageChanged, this, showModel);
    connect(&m_organiser, &FO::Organiser::rememberItChanged, this, showModel);
    showModel();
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
    m_presetName->clear();
    m_presetName->hide();
    m_savePreset->hide();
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
