#include "Korvelo/SettingsWindow/IptcPage.h"

#include "Korvelo/Common/Windows/DialogOwner.h"
#include "Korvelo/MetadataWindows/CodeReplacementsView.h"
#include "Korvelo/SettingsWindow/DefaultsBinding.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString captionSignedKey = QStringLiteral("captionSignedOriginals");
// The caption of the camera-signed setting while it is on: a warning, in orange.
const QString warningStyle = QStringLiteral("color: #FF9500;");
constexpr int indent = 20;

QLabel *headline(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAccessibleName(text);
    return label;
}

// Enables `widgets` while "Suggest as you type" is on.
void followSuggest(QWidget *owner, const QList<QWidget *> &widgets)
{
    new DefaultsBinding(owner, FieldMemory::suggestKey, true, [widgets](const QVariant &on) {
        for (QWidget *widget : widgets)
            widget->setEnabled(on.toBool());
    });
}

} // namespace

IptcPage::IptcPage(RunAlert runAlert, SendCommand sendCommand, QWidget *parent)
    : QWidget(parent)
    , m_runAlert(std::move(runAlert))
    , m_sendCommand(std::move(sendCommand))
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addWidget(signedPhotos());
    column->addWidget(SettingsControls::divider());
    column->addWidget(typingHelp());
    column->addWidget(SettingsControls::divider());
    column->addWidget(codeReplacements());
    column->addStretch();
}

Alert IptcPage::captionSignedAlert()
{
    Alert alert;
    alert.message = tr("Write captions and stars into camera-signed photos?");
    alert.informative =
        tr("Some cameras sign each photo with Content Credentials, proof that it's genuine and unaltered. Writing a "
           "caption, template, stars or colour class into the file changes it, so that proof is lost for good: anyone "
           "checking the photo will see it was changed after the camera.\n\nKorvelo will still never rotate or "
           "otherwise change a signed photo. To keep the credentials, leave this off and caption a copy, or add the "
           "caption as you export.");
    alert.buttons = {tr("Allow Captions"), Alert::cancel};
    return alert;
}

QString IptcPage::delimiterItem(const QString &delimiter)
{
    return delimiter + QStringLiteral("   (") + delimiter + QStringLiteral("h23") + delimiter + QLatin1Char(')');
}

std::optional<QString> IptcPage::askWordList()
{
    QFileDialog dialog(DialogOwner::window());
    // The dialog has no message line of its own: the title carries it.
    dialog.setWindowTitle(tr("A text file with one entry per line, like Photo Mechanic®'s autocomplete file"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setMimeTypeFilters({QStringLiteral("text/plain")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QWidget *IptcPage::signedPhotos()
{
    auto *block = new QWidget;
    QFormLayout *form = SettingsControls::form(block);
    form->setContentsMargins(0, 0, 0, 0);
    // The General page's switch too: the window puts the classes in force on its change.
    SettingsControls::toggle(form, tr("Synchronize Color Class with IPTC/XMP Label"),
                             QStringLiteral("syncColorClassLabel"), true, QStringLiteral("syncLabel"));
    form->addRow(SettingsControls::caption(
        tr("Writes the colour class's name as the XMP label too, so Lightroom shows the same colour.")));

    const QString title = tr("Write captions and stars into camera-signed photos (breaks their Content Credentials)");
    m_captionSigned = new QCheckBox(title);
    m_captionSigned->setAccessibleName(title);
    SettingMark::anchor(m_captionSigned, QStringLiteral("captionSigned"));
    form->addRow(m_captionSigned);
    m_captionNote = SettingsControls::caption(QString());
    form->addRow(m_captionNote);
    new DefaultsBinding(m_captionSigned, captionSignedKey, false, [this](const QVariant &on) {
        const QSignalBlocker quiet(m_captionSigned);
        m_captionSigned->setChecked(on.toBool());
        showCaptionSigned(on.toBool());
    });
    connect(m_captionSigned, &QCheckBox::toggled, this, &IptcPage::storeCaptionSigned);
    return block;
}

void IptcPage::storeCaptionSigned(bool on)
{
    const bool allowed = !on || (m_runAlert && m_runAlert(captionSignedAlert()) == 0);
    if (!allowed) {
        const QSignalBlocker quiet(m_captionSigned);
        m_captionSigned->setChecked(false);
        return;
    }
    Defaults::standard().setValue(captionSignedKey, on);
}

void IptcPage::showCaptionSigned(bool on)
{
    m_captionNote->setText(
        on ? tr("On: captions, templates and stars go into signed JPEGs too, as in Photo Mechanic®. Those photos lose "
                "their proof of being genuine.")
           : tr("Off: photos signed by the camera (Content Credentials) are left untouched, so their proof of being "
                "genuine stays."));
    m_captionNote->setAccessibleName(m_captionNote->text());
    m_captionNote->setStyleSheet(on ? warningStyle : QString());
}

QWidget *IptcPage::typingHelp()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel *heading = headline(tr("Typing help"));
    SettingMark::anchor(heading, QStringLiteral("typingHelp"));
    column->addWidget(heading);
    column->addWidget(SettingsControls::toggle(tr("Suggest as you type (shown under the field; Tab accepts it)"),
                                               FieldMemory::suggestKey, true));
    QWidget *letters = lettersRow();
    column->addWidget(letters);

    QCheckBox *list = SettingsControls::toggle(
        tr("Show a list of matches, as Photo Mechanic® does (↑↓ to choose, Return or Tab to take one)"),
        FieldMemory::listStyleKey, false);
    SettingMark::anchor(list, QStringLiteral("suggestList"));
    auto *listRow = new QHBoxLayout;
    listRow->addSpacing(indent);
    listRow->addWidget(list);
    column->addLayout(listRow);

    const QString sizeName = tr("Text size in the metadata fields");
    QComboBox *size = SettingsControls::picker(
        sizeName, {{tr("Normal"), 12.0}, {tr("Large"), 15.0}, {tr("Larger"), 18.0}, {tr("Largest"), 21.0}},
        FieldMemory::textSizeKey, 12.0);
    SettingMark::anchor(size, QStringLiteral("fieldTextSize"));
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(sizeName));
    sizeRow->addWidget(size);
    sizeRow->addStretch();
    column->addLayout(sizeRow);

    QWidget *wordList = wordListRow();
    column->addWidget(wordList);
    column->addWidget(SettingsControls::toggle(tr("Show a list button on each field (saved and recent values)"),
                                               FieldMemory::listsKey, true));
    column->addWidget(SettingsControls::caption(
        tr("Suggestions come from each field's saved and recent values, your code replacement names and the word "
           "list. They never change what you've typed until you press Tab. To lay the windows out your own way, "
           "click Customise in the Info or Template window.")));
    followSuggest(block, {letters, list, wordList});
    return block;
}

QWidget *IptcPage::lettersRow()
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(indent, 0, 0, 0);
    m_letters = new QSpinBox;
    m_letters->setRange(1, 6);
    m_letters->setAccessibleName(tr("Letters before a suggestion"));
    m_letters->setPrefix(tr("After "));
    // The label reads as one phrase: "After 1 letter", "After 2 letters".
    const auto showLetters = [this](int letters) { m_letters->setSuffix(letters == 1 ? tr(" letter") : tr(" letters")); };
    new DefaultsBinding(m_letters, FieldMemory::lettersKey, qint64(2), [this, showLetters](const QVariant &value) {
        const QSignalBlocker quiet(m_letters);
        m_letters->setValue(int(std::clamp<qint64>(value.toLongLong(), 1, 6)));
        showLetters(m_letters->value());
    });
    connect(m_letters, &QSpinBox::valueChanged, this, [showLetters](int letters) {
        showLetters(letters);
        Defaults::standard().setValue(FieldMemory::lettersKey, qint64(letters));
    });
    line->addWidget(m_letters);
    line->addWidget(SettingsControls::toggle(tr("Include names from code replacement files"), FieldMemory::codesKey, true));
    line->addStretch();
    return row;
}

QWidget *IptcPage::wordListRow()
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(indent, 0, 0, 0);
    auto *title = new QLabel(tr("Word list:"));
    title->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(title);
    m_wordListName = new QLabel;
    line->addWidget(m_wordListName);
    auto *choose = new QPushButton(tr("Choose…"));
    choose->setAccessibleName(tr("Choose word list"));
    connect(choose, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> path = chooseWordList ? chooseWordList() : std::nullopt)
            Defaults::standard().setValue(FieldMemory::listFileKey, *path);
    });
    line->addWidget(choose);
    m_removeWordList = new QPushButton(tr("Remove"));
    m_removeWordList->setAccessibleName(tr("Remove word list"));
    m_removeWordList->setFlat(true);
    m_removeWordList->setForegroundRole(QPalette::Link);
    m_removeWordList->setCursor(Qt::PointingHandCursor);
    connect(m_removeWordList, &QPushButton::clicked, this,
            [] { Defaults::standard().setValue(FieldMemory::listFileKey, QString()); });
    line->addWidget(m_removeWordList);
    line->addStretch();
    new DefaultsBinding(row, FieldMemory::listFileKey, QString(),
                        [this](const QVariant &path) { showWordList(path.toString()); });
    return row;
}

void IptcPage::showWordList(const QString &path)
{
    QString name = path.isEmpty() ? tr("none") : QFileInfo(path).fileName();
    // A list moved or deleted since it was chosen gives no suggestions: say so here.
    if (!path.isEmpty() && !QFileInfo(path).isFile())
        name = tr("%1 (not found)").arg(name);
    m_wordListName->setText(name);
    m_wordListName->setAccessibleName(tr("Word list: %1").arg(name));
    m_wordListName->setToolTip(path);
    m_removeWordList->setHidden(path.isEmpty());
}

QWidget *IptcPage::codeReplacements()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);

    auto *top = new QWidget;
    SettingMark::anchor(top, QStringLiteral("codes"));
    auto *topLine = new QHBoxLayout(top);
    topLine->setContentsMargins(0, 0, 0, 0);
    topLine->addWidget(headline(tr("Code Replacements")));
    topLine->addStretch();
    topLine->addWidget(SettingsControls::ownWindow(m_sendCommand, QStringLiteral("setCodes:")));
    column->addWidget(top);

    SettingsControls::Items items;
    for (const QString &delimiter : CodeReplacements::delimiterChoices())
        items.append({delimiterItem(delimiter), delimiter});
    m_codeCharacter = SettingsControls::picker(tr("Code character"), items, CodeReplacements::delimiterKey,
                                               QStringLiteral("="));
    m_codeCharacter->setFixedWidth(260);
    SettingMark::anchor(m_codeCharacter, QStringLiteral("codeChar"));
    auto *characterLine = new QHBoxLayout;
    characterLine->addWidget(new QLabel(tr("Code character")));
    characterLine->addWidget(m_codeCharacter);
    characterLine->addWidget(
        SettingsControls::caption(tr("Type a code between two of these. Photo Mechanic®'s is = unless you changed it; "
                                     "Import from Photo Mechanic brings yours across.")),
        1);
    column->addLayout(characterLine);

    m_codes = new CodeReplacementsView(CodeReplacements::shared(), [] {}, false);
    m_codes->setMinimumHeight(230);
    column->addWidget(m_codes);
    return block;
}
