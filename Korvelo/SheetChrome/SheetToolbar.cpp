/*
 * Makes the sheet toolbar's controls, writes a sheet's filter and sort state into them, and places
 * them by hand in one group from each edge. State comes in through show(), which sets every
 * control to match the sheet and keeps the check boxes from reporting this as a change. setKey()
 * gives a key button its whole look, and showSymbols() and show() both go through it. Since icons
 * can alter a control's natural width, layOut() follows showSymbols() wherever that is called.
 */
#include "Korvelo/SheetChrome/SheetToolbar.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/SheetChrome/BarSymbols.h"
#include "Korvelo/SheetChrome/ChromeColors.h"
#include "Korvelo/SheetChrome/ClassFilterControl.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/StarFilterControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr QSizeF symbolSize(16, 16);

// The bar's symbols: the pointer tools', sharing's, and the keys' (the edits preview, locked
// and not locked).
constexpr QLatin1String selectionSymbol("cursorarrow");
constexpr QLatin1String loupeSymbol("magnifyingglass");
constexpr QLatin1String shareSymbol("square.and.arrow.up");
constexpr QLatin1String editsSymbol("slider.horizontal.3");
constexpr QLatin1String lockedSymbol("key.fill");
constexpr QLatin1String unlockedSymbol("key.slash");

QFont smallFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

QComboBox *popup(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(name);
    box->setFont(smallFont());
    return box;
}

// The star and class boxes have no title, so the separate name is what a screen reader can say
// about them.
QCheckBox *checkBox(const QString &title, const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setAccessibleName(name);
    return box;
}

QStringList itemTitles(const QComboBox *box)
{
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles << box->itemText(i);
    return titles;
}

// The titles of the sort methods a sheet may use; custom sorts are offered by name instead.
QStringList methodTitles(bool people)
{
    QStringList titles;
    for (SortMethod method : people ? SortMethods::allCases() : SortMethods::everyday()) {
        if (method != SortMethod::custom)
            titles << SortMethods::toString(method);
    }
    return titles;
}

// One control of a group packed along the bar: its gap from the control before it (or
// from the bar's edge) and its size; every control is centred vertically.
struct Slot
{
    QWidget *control;
    // In the right-hand group, which is packed from the right edge inward, the gap lies on the
    // control's right side.
    int gap;
    QSize size;
};

// A segmented control as wide as its segments' own words or symbols.
int segmentsWidth(const SegmentedControl &control)
{
    // Size hints are used instead of current widths, so the result does not depend on an earlier
    // layout.
    int width = 0;
    for (int index = 0; index < control.count(); ++index)
        width += control.segment(index)->sizeHint().width();
    return width;
}

} // namespace

SheetToolbar::SheetToolbar(QWidget *parent)
    : QWidget(parent)
    , m_cursorMode(new SegmentedControl(tr("Tool"), this))
    , m_sizeSlider(new QSlider(Qt::Horizontal, this))
    , m_sortPopup(popup(tr("Sort"), this))
    , m_reverse(checkBox(tr("Reverse"), tr("Reverse"), this))
    , m_viewPopup(popup(tr("View"), this))
    , m_stackMode(new SegmentedControl(tr("Stacks"), this))
    , m_starsOn(checkBox(QString(), tr("Star filter on"), this))
    , m_stars(new StarFilterControl(this))
    , m_classesOn(checkBox(QString(), tr("Colour class filter on"), this))
    , m_classes(new ClassFilterControl(this))
    , m_share(new QToolButton(this))
    , m_showEdits(keyButton(editsSymbol, tr("Preview Lightroom edits"),
                            tr("Preview Lightroom edits (%1), in the spyglass and the Preview: on shows an edited "
                               "DNG's look, off the RAW as the camera took it")
                                .arg(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E).toString(QKeySequence::NativeText)),
                            this))
    , m_lockedOnly(keyButton(lockedSymbol, tr("Locked"), tr("Only photos locked in the camera"), this))
    , m_unlockedOnly(keyButton(unlockedSymbol, tr("Not locked"), tr("Only photos not locked in the camera"), this))
{
    Finish::paintBar(this, ChromeColors::toolbar, 0.18, true);

    // The order of adding fixes the indices: showSymbols() gives segment 0 the pointer and segment
    // 1 the magnifying glass.
    m_cursorMode->addSegment(tr("Selection"), {}, tr("Selection"));
    m_cursorMode->addSegment(tr("Loupe"), {}, tr("Loupe"));
    m_cursorMode->setSelectedSegment(0);

    m_sizeSlider->setAccessibleName(tr("Thumbnail size"));
    m_sizeSlider->setRange(110, 420);
    m_sizeSlider->setValue(210);
    m_sizeSlider->setTickPosition(QSlider::TicksBelow);
    // The step is 310 / 10 = 31, so the marks run 110, 141 and so on, and the last falls exactly
    // on 420.
    m_sizeSlider->setTickInterval((420 - 110) / 10); // 11 marks

    // A first list without custom sorts; show() puts the full one in its place.
    m_sortPopup->addItems(methodTitles(false));
    for (SheetFilter::View view : {SheetFilter::View::all, SheetFilter::View::selected, SheetFilter::View::tagged,
                                   SheetFilter::View::untagged})
        m_viewPopup->addItem(SheetFilter::toString(view));

    // show() relies on this order too: 0 is stacks, 1 is one by one.
    m_stackMode->addSegment(tr("In Stacks"), {}, tr("In Stacks"));
    m_stackMode->addSegment(tr("One by One"), {}, tr("One by One"));
    m_stackMode->setFont(smallFont());
    m_stackMode->setSelectedSegment(1);
    m_stackMode->setToolTip(tr("In Stacks groups near-identical frames. While a star, colour or View filter is on, "
                               "photos show one by one unless you choose In Stacks."));

    m_share->setAccessibleName(tr("Share"));
    // Linux has no share sheet; sharing prepares the files and shows them selected.
    m_share->setToolTip(tr("Share the selected photos: prepares them and shows them selected in the file manager"));
    setAccessibleName(tr("Sheet toolbar"));
    // Later controls lie above earlier ones where a narrow bar makes the groups overlap.
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_cursorMode, m_sizeSlider, m_sortPopup, m_reverse, m_viewPopup, m_stackMode, m_share, m_showEdits,
             m_lockedOnly, m_unlockedOnly, m_starsOn, m_stars, m_classesOn, m_classes})
        control->raise();
    showSymbols();
    layOut();
}

// The symbols come from the icon theme, which the program names only as its launch
// finishes, after this bar is made: they are looked up again as the bar shows.
void SheetToolbar::showSymbols()
{
    m_cursorMode->segment(0)->setIcon(barImage(selectionSymbol));
    m_cursorMode->segment(1)->setIcon(barImage(loupeSymbol));
    m_share->setIcon(barImage(shareSymbol));
    // Setting each key to the state it already has draws its icon and colours anew without
    // switching it.
    for (KeyButton *button : {m_showEdits, m_lockedOnly, m_unlockedOnly})
        setKey(button, button->isOn());
}

void SheetToolbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showSymbols();
    layOut();
}

// Draws each of the bar's symbols once and drops the icons; the keys' symbols are drawn in their
// off look alone.
void SheetToolbar::drawSymbols()
{
    for (const QLatin1String symbol : {selectionSymbol, loupeSymbol, shareSymbol})
        (void)barImage(symbol);
    for (const QLatin1String symbol : {editsSymbol, lockedSymbol, unlockedSymbol})
        (void)keyImage(symbol, false);
}

QString SheetToolbar::editCustomSortsTitle()
{
    return tr("Edit Custom Sorts…");
}

QStringList SheetToolbar::sortTitles(bool people)
{
    QStringList titles = methodTitles(people);
    for (const CustomSort &sort : CustomSort::all()) {
        // Sorts without a name are left out, so the list gains no blank entry that an absent
        // custom name could match in show().
        if (!sort.name.isEmpty())
            titles << sort.name;
    }
    // The entry for editing stands last, after the methods and the named sorts, and is a command
    // among the titles, not a sort. Code that reads the popup tells it apart by comparing with
    // editCustomSortsTitle().
    titles << editCustomSortsTitle();
    return titles;
}

void SheetToolbar::show(const SheetFilter &filter, SortMethod sort, bool reverse, bool stacks, bool people,
                        const std::optional<QString> &custom)
{
    const QStringList titles = sortTitles(people);
    // Clearing the popup drops its current entry, so it is refilled just when the titles differ,
    // such as after a custom sort was renamed or when `people` brings in other methods.
    if (itemTitles(m_sortPopup) != titles) {
        m_sortPopup->clear();
        m_sortPopup->addItems(titles);
    }
    m_stackMode->setSelectedSegment(stacks ? 0 : 1);
    m_viewPopup->setCurrentIndex(m_viewPopup->findText(SheetFilter::toString(filter.view)));
    const QString sortTitle = sort == SortMethod::custom ? custom.value_or(QString()) : SortMethods::toString(sort);
    // This has to follow the refill, as it searches the new titles. A title that is not in the
    // list gives -1, which leaves the popup with nothing chosen. The popups are not blocked: this
    // can emit currentIndexChanged, but not activated, which Qt keeps for the user's own choice.
    m_sortPopup->setCurrentIndex(m_sortPopup->findText(sortTitle));
    // Showing the sheet's state changes nothing: the boxes act on every change of theirs.
    const QSignalBlocker showingDirection(m_reverse);
    const QSignalBlocker showingStars(m_starsOn);
    const QSignalBlocker showingClasses(m_classesOn);
    // The blockers above last to the end of the function, so these three calls emit no toggled
    // signal.
    m_reverse->setChecked(reverse);
    m_starsOn->setChecked(filter.starsOn);
    m_classesOn->setChecked(filter.classesOn);
    m_stars->setVisible(filter.stars);
    // Enabled directly, because the blocked check box announces nothing that could do it. The
    // control can be used just while its box is ticked.
    m_stars->setEnabled(filter.starsOn);
    m_classes->setVisible(filter.classes);
    m_classes->setEnabled(filter.classesOn);
    // Each key compares with its own value, so at most one of the two is on.
    setKey(m_lockedOnly, filter.locked == true);
    setKey(m_unlockedOnly, filter.locked == false);
}

// State, icon, frame and fill are set together so that they cannot disagree. The colours are fixed
// at the time of the call: a new palette shows once the key is set again, as happens whenever the
// bar is shown.
void SheetToolbar::setKey(KeyButton *button, bool on)
{
    button->setOn(on);
    button->setIcon(keyImage(button->symbol(), on));
    button->setAutoRaise(on); // bordered only while off
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    // An empty style sheet takes the filled look off again and returns the button to its normal
    // style.
    button->setStyleSheet(on ? QStringLiteral("QToolButton { background: %1; border: none; border-radius: 5px; }")
                                   .arg(accent.name())
                             : QString());
}

QIcon SheetToolbar::keyImage(const QString &symbol, bool on)
{
    // The edits button stays white when off: its symbol reads as a control, not a state.
    const QColor base = symbol == editsSymbol
                            ? QColor(Qt::white)
                            : QApplication::palette().color(QPalette::PlaceholderText);
    return BarSymbols::tintedIcon(symbol, symbolSize, on ? QColor(Qt::white) : base, qApp->devicePixelRatio());
}

QIcon SheetToolbar::barImage(const QString &symbol)
{
    // The application's ratio is the highest among the screens, so the icon has enough pixels for
    // whichever screen the bar is on.
    return BarSymbols::tintedIcon(symbol, symbolSize, ChromeColors::grey(0.96), qApp->devicePixelRatio());
}

// Runs in the constructor's initialiser list, before the later members are set, so it works from
// its arguments and touches no other control.
KeyButton *SheetToolbar::keyButton(const QString &symbol, const QString &label, const QString &tip, QWidget *parent)
{
    auto *button = new KeyButton(symbol, label, parent);
    button->setToolTip(tip);
    setKey(button, false);
    return button;
}

void SheetToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void SheetToolbar::layOut()
{
    // Most widths are fixed. The two segmented controls and "Reverse" follow their size hints, so
    // their translated words and icons decide how long this group gets.
    const Slot fromLeft[] = {
        {m_cursorMode, 8, {segmentsWidth(*m_cursorMode), 22}},
        {m_showEdits, 6, {28, 22}},
        {m_share, 4, {28, 22}},
        {m_sizeSlider, 8, {64, 22}},
        {m_sortPopup, 8, {120, 22}},
        {m_reverse, 8, {m_reverse->sizeHint().width(), 18}},
        {m_viewPopup, 6, {88, 22}},
        {m_stackMode, 8, {segmentsWidth(*m_stackMode), 22}},
    };
    // Listed from the right edge inward: on screen the order is the reverse, with the locked key
    // leftmost and the class control at the edge.
    const Slot fromRight[] = {
        {m_classes, 10, {139, 20}},    {m_classesOn, 2, {18, 18}},     {m_stars, 20, {124, 20}},
        {m_starsOn, 2, {18, 18}},      {m_unlockedOnly, 10, {28, 22}}, {m_lockedOnly, 4, {28, 22}},
    };
    const auto place = [this](const Slot &slot, int x) {
        slot.control->setGeometry(QRect(QPoint(x, (height() - slot.size.height()) / 2), slot.size));
    };
    int left = 0;
    for (const Slot &slot : fromLeft) {
        place(slot, left + slot.gap);
        left += slot.gap + slot.size.width();
    }
    // The right-hand group needs its full width before the first control is placed: gaps of 48 and
    // controls of 355 make 403.
    int rightWidth = 0;
    for (const Slot &slot : fromRight)
        rightWidth += slot.gap + slot.size.width();
    // The right-hand group keeps to the right edge, but never slides over the left-hand one.
    int right = std::max(width(), left + rightWidth + 4);
    // Say the left-hand group ends at 700. In a bar 1400 wide, `right` starts at 1400 and the
    // class control spans 1251 to 1390. In one 1000 wide it starts at 700 + 403 + 4 = 1107: the
    // group begins 4 after the left-hand one, and its end runs past the bar's edge.
    for (const Slot &slot : fromRight) {
        right -= slot.gap + slot.size.width();
        place(slot, right);
    }
}
