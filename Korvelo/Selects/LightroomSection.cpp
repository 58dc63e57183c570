/*
 * Shows the Lightroom choices held by the SelectsModel and passes the user's changes back to it. A
 * control calls a setter of the model, and whenever the model signals changed, refresh() fills the
 * controls anew from it. The model is therefore the one place where choices live, and refresh()
 * must not set off a setter itself. Opening a catalogue doesn't wait for Lightroom; news of it
 * comes through the later reads of refreshSoon().
 */
#include "Korvelo/Selects/LightroomSection.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "KorveloCore/Selects/LightroomCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The plug-in writes its report within seconds of a catalogue opening, but Lightroom can
// take half a minute to start.
constexpr int reportReads[] = {5000, 15000, 35000};

QLabel *rowLabel(const QString &text)
{
    return FormLabels::secondary(FormLabels::named(new QLabel(text), text));
}

QString displayName(const QString &catalog)
{
    // Drops the folder and only the last suffix: "/Photos/Season.2027.lrcat" gives "Season.2027".
    return QFileInfo(catalog).completeBaseName();
}

} // namespace

// Widgets made here without a parent get one when they go into the layouts below, and are deleted
// with it. The default timer is bound to qApp rather than to this section, so closing the sheet
// doesn't cancel a scheduled task.
LightroomSection::LightroomSection(std::shared_ptr<SelectsModel> model, QWidget *parent)
    : QWidget(parent)
    , schedule([](int ms, std::function<void()> task) { QTimer::singleShot(ms, qApp, std::move(task)); })
    , openCatalog([](const QString &catalog) { LightroomCatalog::open(catalog); })
    , m_model(std::move(model))
    , m_toggle(FormLabels::named(new QCheckBox(QStringLiteral("Send to Lightroom")), QStringLiteral("Send to Lightroom")))
    , m_grid(new QWidget)
    , m_catalog(FormLabels::named(new QToolButton, QStringLiteral("Catalogue")))
    , m_open(FormLabels::named(new QPushButton(QStringLiteral("Open in Lightroom")), QStringLiteral("Open in Lightroom")))
    , m_state(FormLabels::caption(QStringLiteral("Catalogue state"), this))
    , m_preset(FormLabels::named(new QComboBox, QStringLiteral("Develop preset")))
    , m_collections(FormLabels::label(QStringLiteral("Collections"), this))
    , m_explanation(FormLabels::secondary(FormLabels::caption(QStringLiteral("How Import goes"), this)))
    , m_hint(FormLabels::secondary(FormLabels::caption(QStringLiteral("Presets hint"), this)))
{
    setAccessibleName(QStringLiteral("Lightroom"));
    // Without this the palette's Window colour isn't painted, and the shade below wouldn't show.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor::fromRgbF(0.5, 0.5, 0.5, 0.12));
    setPalette(shade);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    QFont headline = m_toggle->font();
    headline.setWeight(QFont::DemiBold);
    m_toggle->setFont(headline);
    column->addWidget(m_toggle);
    // toggled also fires when code changes the box, hence the blocker in refresh().
    connect(m_toggle, &QCheckBox::toggled, this, [this](bool on) { m_model->setToLightroom(on); });

    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    auto *catalogRow = new QHBoxLayout;
    m_catalog->setPopupMode(QToolButton::InstantPopup);
    m_catalog->setMenu(new QMenu(m_catalog));
    // In a dialog a push button may otherwise become the default one and be pressed by Enter.
    m_open->setAutoDefault(false);
    catalogRow->addWidget(m_catalog);
    catalogRow->addWidget(m_open);
    catalogRow->addStretch();
    grid->addWidget(rowLabel(QStringLiteral("Catalogue")), 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(catalogRow, 0, 1);
    grid->addWidget(m_state, 1, 1);
    grid->addWidget(rowLabel(QStringLiteral("Develop preset")), 2, 0, Qt::AlignLeft | Qt::AlignTop);
    m_preset->setMaximumWidth(280);
    grid->addWidget(m_preset, 2, 1, Qt::AlignLeft);
    grid->addWidget(rowLabel(QStringLiteral("Collection")), 3, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_collections, 3, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(m_grid);
    column->addWidget(m_explanation);
    m_hint->setText(QStringLiteral("Your presets are listed once Lightroom has been open with the Korvelo plug-in."));
    column->addWidget(m_hint);

    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_model->catalog())
            openCatalog(*m_model->catalog());
        refreshSoon();
    });
    // activated comes only from the user, so refilling the list in refresh() doesn't write a
    // preset back.
    connect(m_preset, &QComboBox::activated, this,
            [this](int index) { m_model->setPreset(m_preset->itemData(index).toString()); });
    connect(m_model.get(), &SelectsModel::changed, this, &LightroomSection::refresh);
    refresh();
}

// Captures the shared model and not this, so a task may run after the section is gone. The
// settings are read when each task runs, not when it is scheduled.
void LightroomSection::refreshSoon()
{
    for (int ms : reportReads)
        schedule(ms, [model = m_model] { model->setLr(LightroomLink::settings()); });
}

void LightroomSection::rebuildCatalogMenu()
{
    QMenu *menu = m_catalog->menu();
    // clear() also deletes the actions the menu owns, so repeated refreshes don't pile them up.
    menu->clear();
    const std::optional<QString> &chosen = m_model->catalog();
    m_catalog->setText(chosen ? displayName(*chosen) : QStringLiteral("Choose\u2026"));
    if (chosen)
        menu->addAction(displayName(*chosen))->setEnabled(false);
    menu->addAction(QStringLiteral("Choose Another Catalogue\u2026"), this, [this] { m_model->chooseCatalog(); });
    if (chosen)
        menu->addAction(QStringLiteral("None (the project's linked catalogue)"), this,
                        [this] { m_model->setCatalog(std::nullopt); });
}

QString LightroomSection::explanation() const
{
    QString text = QStringLiteral("Lightroom's Import opens on the Selects folder. Leave its own preset and Add to "
                                  "Collection empty and press Import: the photos stay where they are, go into the "
                                  "collection above");
    // With a preset named Warm the text ends "collection above and get Warm.", without one it ends
    // "collection above."
    if (!m_model->preset().isEmpty())
        text += QStringLiteral(" and get ") + m_model->preset();
    return text + u'.';
}

void LightroomSection::refresh()
{
    const bool on = m_model->toLightroom();
    {
        // Without the blocker, setChecked() could fire toggled and call the model's setter while
        // the model is still reporting a change.
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(on);
    }
    m_grid->setVisible(on);
    m_explanation->setVisible(on);
    m_hint->setVisible(on && m_model->lr().developPresets.isEmpty());
    // The hidden rows are left as they are; the next refresh with the switch on fills them.
    if (!on)
        return;
    rebuildCatalogMenu();
    const SelectsOverview::CatalogState state = m_model->catalogState();
    m_state->setText(state.text);
    if (state.isOpen) {
        QPalette green = m_state->palette();
        green.setColor(QPalette::WindowText, SystemColors::green());
        m_state->setPalette(green);
        m_state->setForegroundRole(QPalette::WindowText);
    } else {
        FormLabels::secondary(m_state);
    }
    m_open->setVisible(m_model->catalog() && !state.isOpen);

    m_preset->clear();
    m_preset->addItem(QStringLiteral("None"), QString());
    for (const QString &preset : m_model->lr().developPresets)
        m_preset->addItem(preset, preset);
    // findData() gives -1 for a preset the report doesn't list, and max() turns that into 0, the
    // None entry. With presets A and B listed, B is at index 2.
    m_preset->setCurrentIndex(std::max(0, m_preset->findData(m_model->preset())));

    // Three cases: an ellipsis until the plan is ready, a dash when it has no collections,
    // otherwise one collection per line.
    if (!m_model->planReady()) {
        m_collections->setText(QStringLiteral("\u2026"));
    } else {
        const QStringList &collections = m_model->overview().collections;
        m_collections->setText(collections.isEmpty() ? QStringLiteral("\u2014") : collections.join(u'\n'));
    }
    m_explanation->setText(explanation());
}
