// The General and Most Used pages.
#include "Korvelo/SettingsWindow/PreferencesView.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/SettingsWindow/ColorClassEditor.h"
#include "Korvelo/SettingsWindow/ContactSheetPage.h"
#include "Korvelo/SettingsWindow/DefaultsBinding.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

QWidget *PreferencesView::general()
{
    auto *page = new QWidget;
    QFormLayout *form = SettingsControls::form(page);
    // Each item pairs the text shown with the value stored. The last three arguments are the
    // setting's key, its default and the anchor that a search jump looks for, so a renamed anchor
    // has to change in the search entries too.
    SettingsControls::picker(form, tr("On startup"),
                             {{tr("Restore Contact Sheets from last session"), QStringLiteral("restore")},
                              {tr("Open empty contact sheet"), QStringLiteral("empty")},
                              {tr("Show Open contact sheet dialog"), QStringLiteral("open")},
                              {tr("Show Ingest dialog"), QStringLiteral("ingest")}},
                             QStringLiteral("startupOperation"), QStringLiteral("restore"), QStringLiteral("startup"));
    // Without this service the row is left out altogether. The anchor is set here because the
    // widget comes from outside and not from SettingsControls.
    if (m_services.makeLoginToggle) {
        QWidget *login = m_services.makeLoginToggle();
        SettingMark::anchor(login, QStringLiteral("login"));
        form->addRow(login);
    }
    // The editor starts from the view's page state, not from the stored classes, so a page built
    // again shows what that state holds. The pointer is kept for reset(), which refreshes the
    // editor if it is still there.
    m_classEditor = new ColorClassEditor(classNames, classColors);
    form->addRow(m_classEditor);
    return page;
}

QWidget *PreferencesView::mostUsed()
{
    auto *page = new QWidget;
    QFormLayout *form = SettingsControls::form(page);
    // Writes the same key as the pair on the Accessibility page, under other wording. Both carry
    // the same anchor; a jump looks in the content of the page showing, so the two don't clash.
    QWidget *numberKeys = SettingsControls::radioPair(tr("Star ratings: 1-5 (0 clears)"), tr("Colour classes: 1-8 (0 clears)"),
                                    QStringLiteral("singleKeyColorClass"), tr("Number keys"));
    SettingMark::anchor(numberKeys, QStringLiteral("numberKeys"));
    form->addRow(tr("Number keys"), numberKeys);
    // No anchor here: Launching passes "cardMount" for the same picker.
    cardMountPicker(form, {});
    // The items for this picker and the next come from ContactSheetPage, so a choice added there
    // appears here as well.
    SettingsControls::picker(form, tr("Open new folders"), ContactSheetPage::cullModeItems(), QStringLiteral("cullModeDefault"),
                             QStringLiteral("ask"));
    SettingsControls::picker(form, tr("Default sorting"), ContactSheetPage::sortItems(), QStringLiteral("defaultSort"),
                             QStringLiteral("Capture Time"));

    // section() hands back the form inside the group through this pointer. The toggles go into
    // that inner form, while the group itself is a row of the page's form.
    QFormLayout *advanceForm = nullptr;
    QGroupBox *advance = SettingsControls::section(tr("Move to the next photo after setting a"), &advanceForm);
    auto *toggles = new QWidget;
    auto *row = new QHBoxLayout(toggles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    // Three separate keys, each off by default, so any mix of them can be on. The stretch after
    // them keeps them together at the left.
    row->addWidget(SettingsControls::toggle(tr("Rating"), QStringLiteral("advanceWhen.rating"), false));
    row->addWidget(SettingsControls::toggle(tr("Colour class"), QStringLiteral("advanceWhen.colorClass"), false));
    row->addWidget(SettingsControls::toggle(tr("Tag"), QStringLiteral("advanceWhen.tag"), false));
    row->addStretch();
    advanceForm->addRow(toggles);
    form->addRow(advance);

    // What is stored is the word, not the pixel size, so the number in a label can change without
    // touching saved settings.
    SettingsControls::picker(form, tr("Share size"),
                             {{tr("For phones (3000 px)"), QStringLiteral("phone")},
                              {tr("Large (6000 px)"), QStringLiteral("large")},
                              {tr("Full size (JPEGs as they are)"), QStringLiteral("full")},
                              {tr("Social media size (check the crop first)"), QStringLiteral("social")}},
                             QStringLiteral("shareSize"), QStringLiteral("phone"), QStringLiteral("share"));
    // The labels show per cent but the stored values are fractions: High (90%) is 0.9, which is
    // also the default.
    SettingsControls::picker(form, tr("Share quality"),
                             {{tr("Good (80%)"), 0.8}, {tr("High (90%)"), 0.9}, {tr("Best (100%)"), 1.0}},
                             QStringLiteral("shareQuality"), 0.9);
    SettingsControls::toggle(form, tr("Show Home (the tiles) when Korvelo opens"), QStringLiteral("showHomeAtLaunch"),
                             true, QStringLiteral("home"));
    // Kept in a variable because its binding's write function is replaced below. That relies on
    // toggle() making the DefaultsBinding a child of the check box: findChild would otherwise
    // return null and the assignment would go through it.
    QCheckBox *newLook = SettingsControls::toggle(form, tr("New look: shading, glass Home tiles and the project view"),
                                                  QStringLiteral("newLook"), true);
    newLook->setToolTip(tr("Off: the look of Korvelo 1.0.55 and before. Changes straight away."));
    // Finish::set stores the switch and repaints every window in the chosen look.
    newLook->findChild<DefaultsBinding *>()->write = [](const QVariant &on) { Finish::set(on.toBool()); };
    form->addRow(SettingsControls::caption(
        tr("The rest are on the pages down the left, and the search box at the top finds any setting by the word "
           "you'd use. Export sizes and presets are in File › Export. Settings is also in the Korvelo menu, or press "
           "Ctrl+,.")));
    return page;
}
