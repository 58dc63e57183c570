/*
 * Builds the crop sheet's controls and ties them to the shared model. Controls write to the model,
 * its changed signal runs refresh, and refresh writes the model's state back into the controls, so
 * the model is the one source of what is shown. The step buttons, the counter and the strip exist
 * only for two or more photos, and their pointers stay null otherwise. The sheet ends through the
 * two callbacks given to the constructor, m_close and m_done.
 */
#include "Korvelo/SocialCrop/SocialCropView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/SheetChrome/BarSymbols.h"
#include "Korvelo/SocialCrop/SocialCropEditor.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"
#include "Korvelo/SocialCrop/SocialCropStrip.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The zoom slider counts in hundredths.
constexpr int zoomSteps = 100;
constexpr int sliderWidth = 200;
const QSize symbolSize(16, 16);

// The pixmap is drawn once, with the palette and pixel ratio that `colours` has at this moment;
// that widget is only read and does not become the parent.
QLabel *symbolLabel(Symbols::Symbol symbol, const QString &name, const QWidget &colours)
{
    auto *label = new QLabel;
    label->setAccessibleName(name);
    label->setPixmap(Symbols::pixmap(symbol, symbolSize, colours.palette().color(QPalette::PlaceholderText),
                                     colours.devicePixelRatioF()));
    return label;
}

QToolButton *stepButton(const QString &symbol, const QString &name, Qt::Key key)
{
    auto *button = FormLabels::named(new QToolButton, name);
    button->setIcon(BarSymbols::icon(symbol));
    button->setAutoRaise(true);
    button->setShortcut(key);
    return button;
}

} // namespace

SocialCropView::SocialCropView(std::shared_ptr<SocialCropModel> model, const QString &action, Close close, Done done,
                               QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_close(std::move(close))
    , m_done(std::move(done))
    , m_editor(new SocialCropEditor(*m_model))
{
    // The action goes into the sentence in lower case: "Export" reads "Only this export is
    // cropped".
    auto *hint = FormLabels::secondary(new QLabel(
        QStringLiteral("Drag the frame to move it, and zoom to tighten it. Only this ") + action.toLower()
        + QStringLiteral(" is cropped: your own crop and Lightroom edits stay as they are.")));
    hint->setWordWrap(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addLayout(headerRow());
    column->addWidget(hint);
    column->addWidget(m_editor, 1);
    column->addLayout(zoomRow());
    // A single photo needs no strip, so strip() returns null then and callers have to allow for
    // it.
    if (m_model->photos().size() >= 2) {
        m_strip = new SocialCropStrip(*m_model);
        column->addWidget(m_strip);
    }
    column->addLayout(buttonRow(action));
    connect(m_model.get(), &SocialCropModel::changed, this, &SocialCropView::refresh);
    // Has to come after the rows are built: it writes to m_sizes, m_zoom and m_pixels, which
    // headerRow, zoomRow and buttonRow create.
    refresh();
}

SocialCropView::~SocialCropView() = default;

QLayout *SocialCropView::headerRow()
{
    auto *title = new QLabel(QStringLiteral("Check the crop"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_sizes = FormLabels::named(new QComboBox, QStringLiteral("Size"));
    // The label is what the user reads, the name is what the item carries: both chooseSize and
    // refresh find a size by its name.
    for (const SocialSize &size : m_model->sizes())
        m_sizes->addItem(size.label(), size.name);
    // activated comes only from the user's choice, not from setCurrentIndex, so refresh can select
    // an item without choosing a size again.
    connect(m_sizes, &QComboBox::activated, this,
            [this](int index) { m_model->chooseSize(m_sizes->itemData(index).toString()); });
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(title);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Size")));
    row->addWidget(m_sizes);
    return row;
}

QLayout *SocialCropView::zoomRow()
{
    m_zoom = FormLabels::named(new QSlider(Qt::Horizontal), QStringLiteral("Zoom"));
    // The left end, 100, is a zoom of 1.0, and 150 is 1.5; the slider cannot go below 1.0.
    m_zoom->setRange(zoomSteps, int(FramePlacement::maxZoom * zoomSteps));
    m_zoom->setFixedWidth(sliderWidth);
    // The arrow keys step through the photos; the slider keeps to the pointer.
    m_zoom->setFocusPolicy(Qt::NoFocus);
    connect(m_zoom, &QSlider::valueChanged, this, [this](int value) {
        FramePlacement placement = m_model->placement();
        // Compared in slider steps, since the wheel can leave a zoom between two of them. A zoom
        // of 1.234 shows as 123, and a slider reporting 123 must not flatten it to 1.23.
        if (std::lround(placement.zoom * zoomSteps) == value)
            return;
        placement.zoom = double(value) / zoomSteps;
        m_model->setPlacement(placement);
    });
    auto *centre = FormLabels::named(new QPushButton(QStringLiteral("Centre")), QStringLiteral("Centre"));
    // In a dialog, an auto-default button takes over Return while it has the focus. Switching that
    // off here and on the other side buttons leaves Return to the confirm button.
    centre->setAutoDefault(false);
    connect(centre, &QPushButton::clicked, this, [this] { m_model->setPlacement(FramePlacement::centre()); });

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(symbolLabel(Symbols::Symbol::MinusMagnifier, QStringLiteral("Zoom out"), *this));
    row->addWidget(m_zoom);
    row->addWidget(symbolLabel(Symbols::Symbol::PlusMagnifier, QStringLiteral("Zoom in"), *this));
    row->addWidget(centre);
    const bool several = m_model->photos().size() >= 2;
    if (several) {
        auto *forAll = FormLabels::named(new QPushButton(QStringLiteral("Use for All")), QStringLiteral("Use for All"));
        forAll->setAutoDefault(false);
        forAll->setToolTip(QStringLiteral("Put the frame in the same place on every photo"));
        connect(forAll, &QPushButton::clicked, this, [this] { m_model->useForAll(); });
        row->addWidget(forAll);
    }
    row->addStretch();
    if (several) {
        m_back = stepButton(QStringLiteral("chevron.left"), QStringLiteral("Previous photo"), Qt::Key_Left);
        m_forward = stepButton(QStringLiteral("chevron.right"), QStringLiteral("Next photo"), Qt::Key_Right);
        m_counter = FormLabels::named(FormLabels::secondary(new QLabel), QStringLiteral("Photo number"));
        // Digits of equal width keep the forward button from shifting between, say, "1 of 9" and
        // "2 of 9".
        m_counter->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        connect(m_back, &QToolButton::clicked, this, [this] { m_model->step(-1); });
        connect(m_forward, &QToolButton::clicked, this, [this] { m_model->step(1); });
        row->addWidget(m_back);
        row->addWidget(m_counter);
        row->addWidget(m_forward);
    }
    return row;
}

QLayout *SocialCropView::buttonRow(const QString &action)
{
    m_pixels = FormLabels::secondary(new QLabel);
    auto *cancel = FormLabels::named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setAutoDefault(false);
    const qsizetype count = m_model->photos().size();
    // One photo gives just "Export"; three give "Export 3 Photos".
    const QString title = count == 1 ? action : QStringLiteral("%1 %2 Photos").arg(action).arg(count);
    auto *confirm = FormLabels::named(new QPushButton(title), title);
    confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    connect(confirm, &QPushButton::clicked, this, &SocialCropView::confirm);
    auto *row = new QHBoxLayout;
    row->addWidget(m_pixels);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

void SocialCropView::refresh()
{
    const SocialSize &size = m_model->size();
    // A size passed in under a name no longer saved is shown by its pixels alone.
    m_sizes->setCurrentIndex(m_sizes->findData(size.name));
    // Without the blocker, setValue would emit valueChanged and run the zoom handler, which writes
    // to the model, in the middle of a refresh. The blocker lasts to the end of the function.
    const QSignalBlocker quiet(m_zoom);
    m_zoom->setValue(int(std::lround(m_model->placement().zoom * zoomSteps)));
    m_pixels->setText(QStringLiteral("%1 \u00d7 %2 pixels").arg(size.width).arg(size.height));
    // The counter and both step buttons are made together in zoomRow, so this one test covers all
    // three.
    if (m_counter) {
        const int current = m_model->current();
        const qsizetype count = m_model->photos().size();
        m_counter->setText(QStringLiteral("%1 of %2").arg(current + 1).arg(count));
        // Indices count from 0: with three photos, current 2 is the last, as 2 + 1 is not below 3,
        // and the forward button is greyed.
        GreyedReason::enable(*m_back, current > 0, QStringLiteral("This is the first photo."));
        GreyedReason::enable(*m_forward, current + 1 < count, QStringLiteral("This is the last photo."));
    }
}

void SocialCropView::confirm()
{
    // Everything needed is copied to locals first, because m_close may destroy this view and, with
    // it, the last reference to the model. After that call no member may be touched, which is why
    // even the callback is a copy.
    const SocialSize size = m_model->size();
    const QList<FramePlacement> placements = m_model->placements();
    const Done done = m_done;
    m_close();
    done(size, placements);
}
