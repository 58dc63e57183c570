#include "Korvelo/PreviewWindow/PreviewSidePanel.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/PreviewWindow/ClickToEditField.h"
#include "Korvelo/PreviewWindow/FaceStripView.h"
#include "Korvelo/PreviewWindow/HistogramView.h"
#include "Korvelo/PreviewWindow/UpFrames.h"
#include "Korvelo/SheetChrome/ChromeColors.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {

const QString foldedPrefix = QStringLiteral("previewPanelFolded.");
const QString openMark = QStringLiteral("\u25BC  ");
const QString foldedMark = QStringLiteral("\u25B6  ");
// A section's header row with the gap above it, the gap under the header, and the room
// left under the last section.
constexpr int headerRow = 28;
constexpr int headerGap = 4;
constexpr int bottomRoom = 10;
// The room each side of a segment's words that a style's frame needs at least.
constexpr int segmentMargin = 5;

void setPoints(QWidget *widget, double points, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    widget->setFont(font);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// A header's words: its fold mark and the section's name, whose "&" a button would
// otherwise take for a mnemonic and hide.
QString headerText(const QString &name, bool folded)
{
    return (folded ? foldedMark : openMark) + QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QPushButton *button(const QString &title, QWidget *box)
{
    auto *made = new QPushButton(title, box);
    made->setAccessibleName(title);
    made->setFocusPolicy(Qt::NoFocus);
    setPoints(made, 11);
    return made;
}

// The fitted size of a control, kept at `origin` (y counted up) in a box `boxHeight` high.
void placeFitted(QWidget *widget, double boxHeight, double x, double y)
{
    const QSize fitted = widget->sizeHint();
    widget->setGeometry(UpFrames::place(boxHeight, x, y, fitted.width(), fitted.height()));
}

} // namespace

const QList<double> &PreviewSidePanel::zoomPresets()
{
    static const QList<double> presets = {0.25, 0.5, 0.75, 1, 2, 3, 4, 5, 6, 7, 8};
    return presets;
}

PreviewSidePanel::PreviewSidePanel(QWidget *parent)
    : QWidget(parent)
    , m_histogram(nullptr)
    , m_faces(nullptr)
{
    setAccessibleName(QStringLiteral("Side panel"));
    buildInfo();
    buildZoom();
    m_histogram = new HistogramView(this);
    buildCrop();
    buildClipping();
    m_faces = new FaceStripView(this);
    connect(m_faces, &FaceStripView::contentChanged, this, &PreviewSidePanel::wantedHeightChanged);

    setAutoFillBackground(true);
    applyLook();
    Finish::follow(this, [this] { applyLook(); });

    addSection(QStringLiteral("Info"), m_infoBox, [] { return 222; });
    addSection(QStringLiteral("Crop"), m_cropBox, [] { return 104; });
    addSection(QStringLiteral("Zoom"), m_zoomBox, [] { return 178; });
    addSection(QStringLiteral("Histogram"), m_histogram, [] { return 110; });
    addSection(QStringLiteral("Highlights & Shadows"), m_clipBox, [] { return 26; });
    addSection(QStringLiteral("Faces"), m_faces, [this] { return facesHeight(); });
}

void PreviewSidePanel::buildInfo()
{
    m_infoBox = new QWidget(this);
    m_info = new QLabel(m_infoBox);
    m_info->setAccessibleName(QStringLiteral("Photo info"));
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setPoints(m_info, 11);
    setTextColour(m_info, QColor::fromRgbF(0.88f, 0.88f, 0.88f));
    m_infoView = new QComboBox(m_infoBox);
    m_infoView->setAccessibleName(QStringLiteral("Info view"));
    m_infoView->setFocusPolicy(Qt::NoFocus);
    setPoints(m_infoView, 11);
    connect(m_infoView, &QComboBox::activated, this,
            [this](int index) { infoViewChosen(m_infoView->itemText(index)); });
    reloadInfoViews();
}

void PreviewSidePanel::buildZoom()
{
    m_zoomBox = new QWidget(this);
    m_zoomMode = new SegmentedControl(QStringLiteral("Zoom mode"), m_zoomBox);
    m_zoomMode->addSegment(QStringLiteral("Fit"), {}, QStringLiteral("Fit"));
    m_zoomMode->addSegment(QStringLiteral("100%"), {}, QStringLiteral("100%"));
    m_zoomMode->segment(0)->setToolTip(QStringLiteral("The whole photo in the window"));
    m_zoomMode->segment(1)->setToolTip(QStringLiteral("Actual size: one pixel of the photo to one pixel of the screen"));
    setPoints(m_zoomMode, 11);
    connect(m_zoomMode, &SegmentedControl::activated, this, [this] { act(Action::ZoomModeChanged); });

    m_zoomSlider = new QSlider(Qt::Horizontal, m_zoomBox);
    m_zoomSlider->setAccessibleName(QStringLiteral("Zoom"));
    m_zoomSlider->setFocusPolicy(Qt::NoFocus);
    m_zoomSlider->setRange(0, 10);
    m_zoomSlider->setValue(3);
    m_zoomSlider->setTickPosition(QSlider::TicksBelow);
    m_zoomSlider->setTickInterval(1);
    m_zoomSlider->setPageStep(1);
    // Set from code only with its signals blocked, so every change is the user's.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this] { act(Action::ZoomSliderMoved); });
    m_zoomValue = new QLabel(QStringLiteral("100%"), m_zoomBox);
    m_zoomValue->setAccessibleName(QStringLiteral("Zoom amount"));
    setPoints(m_zoomValue, 11, QFont::Medium);
    setTextColour(m_zoomValue, Qt::white);

    m_lockScrolling = checkBox(QStringLiteral("Lock scrolling"), m_zoomBox, QStringLiteral("lockScrolling"), true,
                               Action::LockToggled);
    m_keepZoom = checkBox(QStringLiteral("Keep zoom on next photo"), m_zoomBox, QStringLiteral("keepZoom"), false,
                          Action::LockToggled);
    m_followFace =
        checkBox(QStringLiteral("Follow face"), m_zoomBox, QStringLiteral("followFace"), true, Action::LockToggled);
    m_smartZoom = checkBox(QStringLiteral("Smart zoom (Z)"), m_zoomBox, QStringLiteral("smartZoom"), false,
                           Action::SmartZoomToggled);
    m_smartZoom->setToolTip(QStringLiteral(
        "Z zooms to where you last zoomed on the photo, else a face, else the middle (change the order in Settings "
        "\u203A Preview). Off: Z zooms in the middle. Hold Z and press \u2190 or \u2192 to step through them."));
    m_showEdits = checkBox(QStringLiteral("Preview Lightroom edits"), m_zoomBox, QStringLiteral("showLightroomEdits"),
                           true, Action::ShowEditsToggled);
    m_showEdits->setToolTip(QStringLiteral(
        "For DNGs edited in Lightroom or Camera Raw: a preview of the edits' look, not Lightroom's own render. Off "
        "shows the RAW as the camera took it. Greyed out for photos that aren't RAWs."));
}

void PreviewSidePanel::buildCrop()
{
    m_cropBox = new QWidget(this);
    m_cropTool = button(QStringLiteral("Crop"), m_cropBox);
    m_cropTool->setCheckable(true);
    m_cropTool->setToolTip(QStringLiteral("Crop tool (C). Return applies, Esc puts the crop back, X turns it portrait "
                                          "or landscape. Hold Shift to drag freely. P shows the photo cropped or whole."));
    connect(m_cropTool, &QPushButton::toggled, this, [this] { act(Action::CropToolToggled); });
    m_cropShape = new QComboBox(m_cropBox);
    m_cropShape->setAccessibleName(QStringLiteral("Crop shape"));
    m_cropShape->setFocusPolicy(Qt::NoFocus);
    setPoints(m_cropShape, 11);
    connect(m_cropShape, &QComboBox::activated, this, [this] { act(Action::CropShapeChanged); });
    rebuildCropShapes(Defaults::standard().stringValue(QStringLiteral("cropShapeTitle")));
    m_cropClear = button(QStringLiteral("Clear"), m_cropBox);
    m_cropCopy = button(QStringLiteral("Copy"), m_cropBox);
    m_cropPaste = button(QStringLiteral("Paste"), m_cropBox);
    connect(m_cropClear, &QPushButton::clicked, this, [this] { act(Action::CropClear); });
    connect(m_cropCopy, &QPushButton::clicked, this, [this] { act(Action::CropCopy); });
    connect(m_cropPaste, &QPushButton::clicked, this, [this] { act(Action::CropPaste); });
    m_cropShow = checkBox(QStringLiteral("Show crop"), m_cropBox, QStringLiteral("cropShow"), false,
                          Action::CropShieldToggled);
    m_cropShow->setToolTip(
        QStringLiteral("Draw the photo's crop (Lightroom's crop fields \u2014 Aftershoot's crops show here too)"));

    m_straighten = new QSlider(Qt::Horizontal, m_cropBox);
    m_straighten->setAccessibleName(QStringLiteral("Straighten"));
    m_straighten->setFocusPolicy(Qt::NoFocus);
    m_straighten->setRange(-450, 450);
    m_straighten->setToolTip(QStringLiteral(
        "Turn the photo to level it. Or, with Crop on, hold Ctrl and drag along the horizon."));
    connect(m_straighten, &QSlider::valueChanged, this, [this] { act(Action::StraightenSlid); });
    m_straightenLabel = new QLabel(QStringLiteral("Straighten"), m_cropBox);
    setPoints(m_straightenLabel, 11);
    setTextColour(m_straightenLabel, QColor::fromRgbF(0.8f, 0.8f, 0.8f));
    m_straightenValue = new ClickToEditField(m_cropBox);
    m_straightenValue->setAccessibleName(QStringLiteral("Straighten angle"));
    m_straightenValue->setText(QStringLiteral("0.0\u00B0"));
    m_straightenValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_straightenValue->setToolTip(QStringLiteral("Type an angle in degrees and press Return"));
    setPoints(m_straightenValue, 11);
    connect(m_straightenValue, &QLineEdit::returnPressed, this, [this] { act(Action::StraightenTyped); });
}

void PreviewSidePanel::buildClipping()
{
    m_clipBox = new QWidget(this);
    m_clipping = new SegmentedControl(QStringLiteral("Clipping"), m_clipBox);
    for (const QString &title : {QStringLiteral("Off"), QStringLiteral("Highlights"), QStringLiteral("Shadows"),
                                 QStringLiteral("Both")})
        m_clipping->addSegment(title, {}, title);
    m_clipping->setSelectedSegment(0);
    m_clipping->setToolTip(QStringLiteral(
        "Shows clipped areas: red for highlights, blue for shadows. B turns the highlights on and off."));
    // A point smaller than the other controls, so that the four words fit the panel's width.
    setPoints(m_clipping, 10);
    // Short of room the segments give up their margins evenly, never their words.
    for (int index = 0; index < m_clipping->count(); ++index) {
        QToolButton *segment = m_clipping->segment(index);
        segment->setMinimumWidth(segment->fontMetrics().horizontalAdvance(segment->text()) + 2 * segmentMargin);
    }
    connect(m_clipping, &SegmentedControl::activated, this, [this] { act(Action::ClippingChanged); });
}

QCheckBox *PreviewSidePanel::checkBox(const QString &title, QWidget *box, const QString &key, bool standard,
                                      Action action)
{
    auto *made = new QCheckBox(title, box);
    made->setAccessibleName(title);
    made->setFocusPolicy(Qt::NoFocus);
    setPoints(made, 11);
    setTextColour(made, Qt::white);
    // A stored value that is no Boolean gives the box its standard state.
    made->setChecked(Defaults::standard().boolValue(key).value_or(standard));
    // The box acts on its state, not on a click: a screen reader ticks a box without one. The
    // program sets it only with its signals blocked, so every change is the user's.
    connect(made, &QCheckBox::toggled, this, [this, action] { act(action); });
    return made;
}

void PreviewSidePanel::act(Action action)
{
    if (onAction)
        onAction(action);
}

void PreviewSidePanel::applyLook()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ChromeColors::unselectedTab());
    setPalette(colours);
}

void PreviewSidePanel::addSection(const QString &name, QWidget *content, std::function<int()> height)
{
    auto *header = new QPushButton(this);
    header->setFlat(true);
    header->setFocusPolicy(Qt::NoFocus);
    header->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; color: white; }"));
    setPoints(header, 11, QFont::DemiBold);
    const bool folded = Defaults::standard().boolValue(foldedPrefix + name).value_or(false);
    content->setVisible(!folded);
    header->setText(headerText(name, folded));
    header->setAccessibleName(name);
    const int index = int(m_sections.size());
    connect(header, &QPushButton::clicked, this, [this, index] { toggle(index); });
    m_sections.append({name, header, content, std::move(height)});
}

void PreviewSidePanel::toggle(int index)
{
    if (index < 0 || index >= m_sections.size())
        return;
    const Section &section = m_sections.at(index);
    const bool folded = !section.content->isHidden();
    section.content->setHidden(folded);
    section.header->setText(headerText(section.name, folded));
    Defaults::standard().setValue(foldedPrefix + section.name, folded);
    wantedHeightChanged();
    if (onFold)
        onFold();
}

void PreviewSidePanel::showAmount(double amount)
{
    const qsizetype position = zoomPresets().indexOf(amount);
    if (position >= 0) {
        const QSignalBlocker quiet(m_zoomSlider);
        m_zoomSlider->setValue(int(position));
    }
    m_zoomValue->setText(QString::number(std::lround(amount * 100)) + QLatin1Char('%'));
    layOutZoom();
}

double PreviewSidePanel::straightenAngle() const
{
    return m_straighten->value() / 10.0;
}

void PreviewSidePanel::setStraightenAngle(double degrees)
{
    const QSignalBlocker quiet(m_straighten);
    m_straighten->setValue(int(std::lround(degrees * 10)));
}

int PreviewSidePanel::wantedHeight() const
{
    int wanted = bottomRoom;
    for (const Section &section : m_sections)
        wanted += headerRow + (section.content->isHidden() ? 0 : section.height() + headerGap);
    return wanted;
}

void PreviewSidePanel::wantedHeightChanged()
{
    updateGeometry();
    layOut();
}

int PreviewSidePanel::facesHeight() const
{
    const qsizetype count = m_faces->cells().size();
    if (count == 0) {
        const QLabel *note = m_faces->noteField();
        return std::max(40, note->isHidden() ? 0 : note->heightForWidth(width() - 20) + 8);
    }
    const double rows = double((count + 2) / 3);
    const double side = (width() - 20 - 8) / 3.0;
    return std::max(40, int(rows * (side + 4)));
}

void PreviewSidePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void PreviewSidePanel::layOut()
{
    const double w = width();
    const double h = height();
    double y = h;
    for (const Section &section : std::as_const(m_sections)) {
        y -= headerRow;
        section.header->setGeometry(UpFrames::place(h, 8, y, w - 16, 20));
        if (section.content->isHidden())
            continue;
        const double room = std::max(40.0, y - bottomRoom);
        const double e = std::min(double(section.height()), room);
        y -= e + headerGap;
        section.content->setGeometry(UpFrames::place(h, 10, y, w - 20, e));
    }
    layOutInfo();
    layOutZoom();
    layOutCrop();
    m_clipping->setGeometry(UpFrames::place(m_clipBox->height(), 0, 2, m_clipBox->width(), 22));
}

void PreviewSidePanel::layOutInfo()
{
    const double w = m_infoBox->width();
    const double h = m_infoBox->height();
    m_infoView->setGeometry(UpFrames::place(h, 0, h - 22, w, 22));
    m_info->setGeometry(UpFrames::place(h, 0, 0, w, std::max(0.0, h - 26)));
}

void PreviewSidePanel::layOutZoom()
{
    const double w = m_zoomBox->width();
    const double h = m_zoomBox->height();
    placeFitted(m_zoomMode, h, 0, 153);
    placeFitted(m_zoomValue, h, w - m_zoomValue->sizeHint().width(), 157);
    m_zoomSlider->setGeometry(UpFrames::place(h, 0, 128, w, 24));
    const std::pair<QCheckBox *, double> rows[] = {
        {m_lockScrolling, 102}, {m_keepZoom, 80}, {m_followFace, 58}, {m_smartZoom, 36}, {m_showEdits, 14}};
    for (const auto &[box, y] : rows)
        box->setGeometry(UpFrames::place(h, 0, y, w, 18));
}

void PreviewSidePanel::layOutCrop()
{
    const double w = m_cropBox->width();
    const double h = m_cropBox->height();
    // The label as wide as its words; the slider takes what is left before the angle.
    placeFitted(m_straightenLabel, h, 0, 81);
    const double slider = m_straightenLabel->width() + 2;
    m_straighten->setGeometry(UpFrames::place(h, slider, 80, std::max(0.0, w - 52 - slider), 20));
    m_straightenValue->setGeometry(UpFrames::place(h, w - 48, 80, 48, 20));
    m_cropTool->setGeometry(UpFrames::place(h, 0, 52, 62, 22));
    m_cropShape->setGeometry(UpFrames::place(h, 66, 52, std::max(0.0, w - 66), 22));
    m_cropClear->setGeometry(UpFrames::place(h, 0, 26, 52, 22));
    m_cropCopy->setGeometry(UpFrames::place(h, 54, 26, 52, 22));
    m_cropPaste->setGeometry(UpFrames::place(h, 108, 26, 52, 22));
    m_cropShow->setGeometry(UpFrames::place(h, 0, 4, w, 18));
}
