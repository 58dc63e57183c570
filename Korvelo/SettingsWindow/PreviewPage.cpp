/*
 * Builds a column of settings blocks, one method for each except the clipping levels, which come
 * as a ready-made section. Most controls are tied to a key in Defaults through a DefaultsBinding,
 * so the stored value is the shared state: a control writes it, and whatever is bound to the same
 * key shows it again. Signals are blocked while a stored value is put into the wheel box or the
 * info editor, so showing a value doesn't write it back. Saved info views go the same way, through
 * Defaults and on to the editor.
 */
#include "Korvelo/SettingsWindow/PreviewPage.h"

#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/SettingsWindow/DefaultsBinding.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"
#include "Korvelo/SettingsWindow/SettingsPage.h"
#include "Korvelo/SettingsWindow/ZoomPriorityList.h"
#include "Korvelo/SheetChrome/ClippingLevelsSection.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Holds one of the item values "zoom", "next" or "none" once the user has picked; until then the
// older switch decides.
const QString wheelKey = QStringLiteral("previewWheelAction");
// The older switch the wheel choice falls back on; read, never written.
const QString oldWheelKey = QStringLiteral("wheelZooms");
const QString infoTextKey = QStringLiteral("infoText");
// The name of the view last saved or put back. Typing in the editor afterwards changes only the
// text's key, so the name stays as it was.
const QString infoViewKey = QStringLiteral("infoViewName");

// A toggle whose change also tells the main window to picture RAW+JPEG pairs again.
QCheckBox *pairSetting(QFormLayout *form, const QString &text, const QString &key, const QString &anchor)
{
    // Off until something is stored under `key`.
    QCheckBox *box = SettingsControls::toggle(form, text, key, false, anchor);
    // Replaces what the binding does to store a change. This counts on toggle() having left its
    // DefaultsBinding among the box's children, as the result of findChild is used unchecked.
    box->findChild<DefaultsBinding *>()->write = [key](const QVariant &on) {
        Defaults::standard().setValue(key, on);
        // Posted after the value is stored, so a listener that reads the setting on this notice
        // gets the new one.
        Notifications::center().post(SettingsPages::pairJPEGChanged);
    };
    return box;
}

} // namespace

// The builders fill the member pointers, so the accessors give null until they have run. The order
// of the addWidget calls is the order on screen and also the order in which the blocks become
// children of the page, which SettingMark::find follows when it looks for an anchor.
PreviewPage::PreviewPage(bool converterInstalled, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(wheelAndClicks());
    column->addWidget(zoomKey());
    column->addWidget(crop());
    column->addWidget(pairs());
    column->addWidget(sidecarEdits(converterInstalled));
    column->addWidget(advance());
    column->addWidget(infoText());
    auto *clipping = new ClippingLevelsSection;
    SettingMark::anchor(clipping, QStringLiteral("clipping"));
    column->addWidget(clipping);
    // Takes up the spare height, so the blocks keep to the top instead of spreading out.
    column->addStretch();
}

// This block has no titled box round it, so its form drops its own margins and doesn't sit further
// in than the page's column.
QWidget *PreviewPage::wheelAndClicks()
{
    auto *block = new QWidget;
    QFormLayout *form = SettingsControls::form(block);
    form->setContentsMargins(0, 0, 0, 0);
    const QString wheelName = tr("Mouse scroll wheel over the photo");
    m_wheel = new QComboBox;
    m_wheel->setAccessibleName(wheelName);
    // The second argument is what gets stored. It must be spelt as LoupeView::wheelAction()
    // returns it, since showWheel finds the item by that value.
    m_wheel->addItem(tr("Zooms in and out"), QStringLiteral("zoom"));
    m_wheel->addItem(tr("Goes to the next / previous photo"), QStringLiteral("next"));
    m_wheel->addItem(tr("Does nothing"), QStringLiteral("none"));
    SettingMark::anchor(m_wheel, QStringLiteral("wheel"));
    // The choice in force is the loupe's, which falls back on the older switch; the page
    // stores only the newer key, and only when the user picks.
    const auto showWheel = [this](const QVariant &) {
        const QSignalBlocker quiet(m_wheel);
        // findData gives -1 for a value that none of the three items carries, and the box then
        // shows no choice at all.
        m_wheel->setCurrentIndex(m_wheel->findData(LoupeView::wheelAction()));
    };
    // Two bindings on one box: the choice in force depends on both keys, so a change to either
    // must show it afresh. That is also why showWheel ignores the value handed to it and asks the
    // loupe.
    new DefaultsBinding(m_wheel, wheelKey, QString(), showWheel);
    new DefaultsBinding(m_wheel, oldWheelKey, false, showWheel);
    // `activated` comes only from the user's own pick, not from setCurrentIndex, so showing a
    // choice that came from the older switch never stores it under the newer key.
    connect(m_wheel, &QComboBox::activated, this,
            [this](int index) { Defaults::standard().setValue(wheelKey, m_wheel->itemData(index)); });
    form->addRow(wheelName, m_wheel);
    form->addRow(SettingsControls::caption(tr("Ctrl+scroll and pinch always zoom. A trackpad's two-finger scroll isn't the wheel.")));
    SettingsControls::toggle(form, tr("Double-click the photo to go back to the contact sheet"),
                             QStringLiteral("previewDoubleClickCloses"), false, QStringLiteral("doubleclick"));
    form->addRow(SettingsControls::caption(tr("As in Photo Mechanic®. A single click then zooms a moment later.")));
    return block;
}

// The check box and the list are both bound to "smartZoom" and don't know each other: ticking the
// box stores the value, and the list's binding enables or dims the list from it.
QWidget *PreviewPage::zoomKey()
{
    QFormLayout *form = nullptr;
    // section() makes the form and hands it back through `form`, which is null only until then.
    QGroupBox *section = SettingsControls::section(tr("Zoom key (Z)"), &form);
    SettingsControls::toggle(form, tr("Smart zoom: Z goes to the first of these it finds"), QStringLiteral("smartZoom"),
                             false, QStringLiteral("zoom"));
    m_zoomList = new ZoomPriorityList;
    // A widget owns the effect set on it, so `dimmed` lives as long as the list whose binding uses
    // it.
    auto *dimmed = new QGraphicsOpacityEffect(m_zoomList);
    m_zoomList->setGraphicsEffect(dimmed);
    // Off, the order stays stored but can't be changed, and shows so at half strength.
    new DefaultsBinding(m_zoomList, QStringLiteral("smartZoom"), false, [this, dimmed](const QVariant &on) {
        m_zoomList->setEnabled(on.toBool());
        dimmed->setOpacity(on.toBool() ? 1.0 : 0.5);
    });
    form->addRow(m_zoomList);
    form->addRow(SettingsControls::caption(
        tr("Off, Z zooms in the middle. Either way, hold Z and press ← or → to step through these on the photo.")));
    return section;
}

QWidget *PreviewPage::crop()
{
    QFormLayout *form = nullptr;
    QGroupBox *section = SettingsControls::section(tr("Crop"), &form);
    SettingsControls::toggle(form, tr("Free by default, hold Shift to keep the shape (Lightroom's way)"),
                             QStringLiteral("cropShiftLocks"), false, QStringLiteral("crop"));
    form->addRow(SettingsControls::caption(
        tr("Off: the crop keeps its shape. Hold Shift to drag freely; let go and it snaps back.")));
    return section;
}

QWidget *PreviewPage::pairs()
{
    QFormLayout *form = nullptr;
    QGroupBox *section = SettingsControls::section(tr("RAW+JPEG pairs"), &form);
    m_pair = pairSetting(form, tr("Show the JPEG instead of the RAW's own preview"), QStringLiteral("previewPairJPEG"),
                         QStringLiteral("pairJPEG"));
    form->addRow(SettingsControls::caption(
        tr("For thumbnails and the Preview, as Photo Mechanic® does; zooming in shows the JPEG at full size. Off: the "
           "preview built into the RAW, developed from the RAW itself when you zoom in.")));
    return section;
}

// `converterInstalled` settles both whether the box can be changed and which note stands under it.
// It is used only while the page is built, so a later installation shows when the page is next
// made.
QWidget *PreviewPage::sidecarEdits(bool converterInstalled)
{
    QFormLayout *form = nullptr;
    QGroupBox *section = SettingsControls::section(tr("Lightroom edits on other RAWs"), &form);
    // Made with pairSetting too, so a change here posts the same notice as the RAW+JPEG switch.
    m_sidecarEdits = pairSetting(form, tr("Show Lightroom edits on RAF, NEF, CR3 and other RAWs"),
                                 QStringLiteral("sidecarEditsViaDNGConverter"), QStringLiteral("sidecarEdits"));
    // Disabled rather than hidden: a stored on stays on and shows so.
    m_sidecarEdits->setEnabled(converterInstalled);
    m_sidecarNote = SettingsControls::caption(
        converterInstalled
            ? tr("Uses Adobe DNG Converter: a few seconds a photo the first time, then kept. Only when Preview "
                 "Lightroom Edits is on. Your RAWs and .xmp files are only read.")
            : tr("Needs Adobe's free DNG Converter, which has no Linux version."));
    form->addRow(m_sidecarNote);
    return section;
}

// Three independent switches, each with a key of its own. Only the first carries the anchor, so a
// search for this section lands on its top row.
QWidget *PreviewPage::advance()
{
    QFormLayout *form = nullptr;
    QGroupBox *section = SettingsControls::section(tr("Automatically advance to next photo when"), &form);
    SettingsControls::toggle(form, tr("Tag is changed"), QStringLiteral("advanceWhen.tag"), false,
                             QStringLiteral("advance"));
    SettingsControls::toggle(form, tr("Color Class is changed"), QStringLiteral("advanceWhen.colorClass"), false);
    SettingsControls::toggle(form, tr("Rating is changed"), QStringLiteral("advanceWhen.rating"), false);
    return section;
}

QWidget *PreviewPage::infoText()
{
    const QString title = tr("Info panel text (variables; empty = the standard list)");
    QVBoxLayout *column = nullptr;
    QGroupBox *section = SettingsControls::anchoredSection(title, QStringLiteral("info"), &column);

    m_info = new QPlainTextEdit;
    m_info->setAccessibleName(tr("Info panel text"));
    m_info->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_info->setFixedHeight(120);
    // A text editor asks for all the height it can get; this one has its own.
    m_info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new DefaultsBinding(m_info, infoTextKey, QString(), [this](const QVariant &text) {
        // Only a change from elsewhere is shown again: rewriting what is being typed would
        // move the cursor.
        if (m_info->toPlainText() == text.toString())
            return;
        // Without this, setPlainText would emit textChanged and store the text that has just been
        // read.
        const QSignalBlocker quiet(m_info);
        m_info->setPlainText(text.toString());
    });
    // Each edit is stored at once. The binding then finds the editor's text equal to the stored
    // one and leaves it alone, which ends the round trip.
    connect(m_info, &QPlainTextEdit::textChanged, this,
            [this] { Defaults::standard().setValue(infoTextKey, m_info->toPlainText()); });
    column->addWidget(m_info);

    m_views = new SnapshotMenu(
        Snapshots::Kind::InfoText, [this](const QString &name) { saveInfoView(name); },
        [this](const QString &name) { loadInfoView(name); }, false);
    auto *row = new QHBoxLayout;
    row->addWidget(m_views);
    row->addWidget(
        SettingsControls::caption(tr("Save this as a view, then switch views from the Info panel in the Preview.")), 1);
    column->addLayout(row);
    return section;
}

void PreviewPage::saveInfoView(const QString &name)
{
    // The text is taken from the setting and not from the editor; the two agree because each edit
    // is stored as it is typed.
    Snapshots::save(DefaultsBinding::read(infoTextKey, QString()).toString(), name, Snapshots::Kind::InfoText);
    Defaults::standard().setValue(infoViewKey, name);
    // Posted last, when both the view and the current name are stored, so a listener sees them
    // together.
    Notifications::center().post(Snapshots::infoViewsChanged);
}

void PreviewPage::loadInfoView(const QString &name)
{
    const std::optional<QString> text = Snapshots::loadText(name, Snapshots::Kind::InfoText);
    // An unknown name leaves the text, the current name and the listeners untouched. A view saved
    // with empty text is not this case: it loads and empties the setting.
    if (!text)
        return;
    // The editor isn't touched here: its binding on this key shows the new text.
    Defaults::standard().setValue(infoTextKey, *text);
    Defaults::standard().setValue(infoViewKey, name);
    Notifications::center().post(Snapshots::infoViewsChanged);
}
