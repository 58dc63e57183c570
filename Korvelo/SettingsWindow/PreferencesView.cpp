/*
 * Keeps the sidebar, the page area and the search results in step with the stored pane setting and
 * the search text. Choosing a page, typing a search or a change to the stored pane ends in one
 * refresh, which builds a page when it differs from the one last built and then picks between page
 * and results. A jump to a search result takes the same route and marks its setting after a delay,
 * once the new page is in place. A reset removes stored keys first, then brings the copies held in
 * memory and the open editors into line.
 */
#include "Korvelo/SettingsWindow/PreferencesView.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "Korvelo/Common/Text/ThumbnailLabels.h"
#include "Korvelo/SettingsWindow/ColorClassEditor.h"
#include "Korvelo/SettingsWindow/ContactSheetPage.h"
#include "Korvelo/SettingsWindow/DefaultsBinding.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsSearchResults.h"
#include "Korvelo/SettingsWindow/SettingsSidebar.h"
#include "KorveloCore/Ingest/Cards/CardMountAction.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Spaces and tabs only; a line end typed into the field stays part of the query.
QString trimmedQuery(const QString &text)
{
    // For a space, "cat", a space and a tab (6 characters), start stops at 1 and end at 4, so
    // mid(1, 3) gives "cat". Text of blanks alone moves start up to end, the second loop does not
    // run, and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

PreferencesView::PreferencesView(Services services, QWidget *parent)
    : QWidget(parent)
    , classNames(ColorClasses::current().names())
    , classColors(swatchChoices())
    , labels(ThumbnailLabels::stored().join(QLatin1Char('\n')))
    , m_services(std::move(services))
    , m_cardMountDefault(CardMountActions::toString(CardMountActions::stored()))
    , m_sidebar(new SettingsSidebar)
    , m_area(new QStackedWidget)
    , m_results(new SettingsSearchResults)
{
    // This must come before refresh() below: building a page hands runAlert on to some pages, and
    // askReset calls it without a check.
    if (!m_services.runAlert)
        m_services.runAlert = [this](const Alert &alert) { return alert.runModal(window()); };
    setMinimumSize(minimum);
    setAccessibleName(tr("Settings"));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(divider);
    row->addWidget(m_area, 1);
    m_area->addWidget(m_results);

    // The search is emptied as well, because refresh() would otherwise keep the results in front
    // of the page just chosen.
    connect(m_sidebar, &SettingsSidebar::pageChosen, this, [this](SettingsPage page) {
        setPage(page);
        setSearch(QString());
    });
    connect(m_sidebar, &SettingsSidebar::searchEdited, this, &PreferencesView::setSearch);
    connect(m_results, &SettingsSearchResults::chosen, this, &PreferencesView::go);
    connect(&Defaults::standard(), &Defaults::changed, this, &PreferencesView::settingChanged);
    // Builds the first page, so its pageShown goes out before a caller has the finished view to
    // connect to.
    refresh();
}

PreferencesView::~PreferencesView() = default;

QList<int> PreferencesView::swatchChoices()
{
    QList<int> choices;
    for (const QColor &swatch : ColorClassSwatches::swatches())
        choices.append(ColorClassSwatches::choiceOf(swatch).value_or(0));
    return choices;
}

SettingsPage PreferencesView::currentPage() const
{
    return SettingsPages::saved(Defaults::standard().value(SettingsPages::paneKey));
}

void PreferencesView::setPage(SettingsPage page)
{
    // The stored title is the one record of the current page; currentPage() reads it back. The
    // refresh does not rely on Defaults reporting the change, and a second run for the same page
    // builds nothing.
    Defaults::standard().setValue(SettingsPages::paneKey, SettingsPages::title(page));
    refresh();
}

void PreferencesView::setSearch(const QString &text)
{
    m_search = text;
    refresh();
}

QString PreferencesView::query() const
{
    return trimmedQuery(m_search);
}

std::optional<QSet<SettingsPage>> PreferencesView::pagesWithHits() const
{
    const QString words = query();
    if (words.isEmpty())
        return std::nullopt;
    // A set, so several matching settings on one page count once.
    QSet<SettingsPage> pages;
    for (const SettingsEntry &entry : SettingsEntry::hits(words))
        pages.insert(entry.page);
    return pages;
}

QWidget *PreferencesView::pageContent() const
{
    return m_content;
}

QScrollArea *PreferencesView::pageScroll() const
{
    return m_scroll;
}

QPushButton *PreferencesView::resetButton() const
{
    return m_resetButton;
}

SettingMark *PreferencesView::mark() const
{
    return m_mark;
}

ColorClassEditor *PreferencesView::colorClassEditor() const
{
    return m_classEditor;
}

bool PreferencesView::showsResults() const
{
    return m_area->currentWidget() == m_results;
}

void PreferencesView::settingChanged(const QString &key)
{
    if (key == SettingsPages::paneKey)
        refresh();
    else if (key == ColorClassEditor::syncKey)
        putColourClassesInForce();
}

void PreferencesView::putColourClassesInForce()
{
    // Labels are written with the classes in force: switching the synchronisation off
    // must stop them now, not at the next save or launch.
    const bool sync = DefaultsBinding::read(ColorClassEditor::syncKey, true).toBool();
    // The names come from the classes in force, not from classNames, which may hold edits not yet
    // saved.
    ColorClasses::setCurrent(ColorClasses(ColorClasses::current().names(), sync));
}

void PreferencesView::refresh()
{
    const SettingsPage page = currentPage();
    // m_shown is empty until the first page is built, so the first refresh builds one. Later
    // calls, such as one for each search edit, leave the page and its controls alone.
    if (m_shown != page)
        showPage(page);
    const QString words = query();
    if (words.isEmpty()) {
        m_area->setCurrentWidget(m_frame);
    } else {
        m_results->setQuery(words);
        m_area->setCurrentWidget(m_results);
    }
    // The sidebar gets the text as typed, blanks included; trimming affects the matching and the
    // choice of view.
    m_sidebar->showState(page, m_search, pagesWithHits());
}

void PreferencesView::showPage(SettingsPage page)
{
    // The new frame is made while the old one still exists, and frame() points m_content, m_scroll
    // and m_mark at the new parts. The old one goes through deleteLater, so a handler still
    // running in one of its widgets can return first.
    QWidget *made = frame(page);
    if (m_frame) {
        m_area->removeWidget(m_frame);
        m_frame->deleteLater();
    }
    m_frame = made;
    // Index 0 keeps the page ahead of the results widget. Nothing is brought to the front here;
    // refresh() does that next.
    m_area->insertWidget(0, made);
    m_shown = page;
    emit pageShown(page);
}

void PreferencesView::go(const SettingsEntry &entry)
{
    setPage(entry.page);
    setSearch(QString());
    setHighlight(std::nullopt);
    // Copied because the timers run after this call has returned, when the entry may be gone. With
    // this view as their context, they don't fire once it is destroyed.
    const QString anchor = entry.anchor;
    QTimer::singleShot(markDelayMs, this, [this, anchor] {
        setHighlight(anchor);
        QTimer::singleShot(markMs, this, [this, anchor] {
            // A later jump owns the mark now; only this jump's mark goes.
            if (m_highlight == anchor)
                setHighlight(std::nullopt);
        });
    });
}

void PreferencesView::setHighlight(const std::optional<QString> &anchor)
{
    m_highlight = anchor;
    markAnchor();
    emit highlightChanged();
}

void PreferencesView::markAnchor()
{
    // The Keyboard Shortcuts page has no mark, so a highlight there is recorded and signalled but
    // not drawn.
    if (!m_mark || !m_content)
        return;
    QWidget *target = m_highlight ? SettingMark::find(m_content, *m_highlight) : nullptr;
    if (!target) {
        m_mark->fadeOut();
        return;
    }
    scrollTo(target);
    m_mark->showFor(target);
}

void PreferencesView::scrollTo(QWidget *target)
{
    if (!m_scroll)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // A setting 40 high at y 700 has its middle at 720; in a viewport 500 high the bar should go
    // to 720 - 250 = 470. If the bar ends at 400, the clamp gives 400 and the setting sits below
    // the middle.
    const int middle = target->mapTo(m_content, QPoint(0, target->height() / 2)).y();
    const int wanted = std::clamp(middle - m_scroll->viewport()->height() / 2, bar->minimum(), bar->maximum());
    // No start value is set, so the glide begins where the bar stands. The bar owns the animation,
    // which therefore can't outlive the page.
    auto *glide = new QPropertyAnimation(bar, "value", bar);
    glide->setDuration(250);
    glide->setEasingCurve(QEasingCurve::InOutQuad);
    glide->setEndValue(wanted);
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PreferencesView::askReset()
{
    // Read once before the question, so the page named in it is the one reset, even if the stored
    // pane changes while it is open.
    const SettingsPage page = currentPage();
    const QString title = SettingsPages::title(page);
    Alert alert;
    alert.message = tr("Reset %1?").arg(title);
    alert.informative = tr("The settings on this page go back to how Korvelo comes. Other pages aren't touched.");
    alert.buttons = {tr("Reset"), Alert::cancel};
    // 0 is the index of Reset in the list above; moving the buttons means changing this test.
    if (m_services.runAlert(alert) == 0)
        reset(page);
}

void PreferencesView::reset(SettingsPage page)
{
    Defaults &settings = Defaults::standard();
    for (const QString &key : SettingsPages::resetKeys(page).value_or(QStringList()))
        settings.remove(key);
    switch (page) {
    case SettingsPage::preview:
        Notifications::center().post(Snapshots::infoViewsChanged);
        Notifications::center().post(SettingsPages::pairJPEGChanged);
        break;
    case SettingsPage::contactSheet:
        // The label lines are page state and don't follow the removed keys, so they are put back
        // by hand. The page pointer is null unless that page is built.
        labels = ThumbnailLabels::defaultLines().join(QLatin1Char('\n'));
        if (m_contactSheetPage)
            m_contactSheetPage->refresh();
        Notifications::center().post(ColorClassSwatches::changed);
        break;
    case SettingsPage::general:
        ColorClasses::setCurrent(ColorClasses::pm6Qel());
        classNames = ColorClasses::current().names();
        // Removes "colorClassColors" (gone already), reloads the standard swatches and
        // tells the sheet to redraw.
        ColorClassSwatches::setSwatches(std::nullopt);
        // Each class gets the choice with its own index: the first class choice 0, the eighth
        // choice 7.
        classColors = {0, 1, 2, 3, 4, 5, 6, 7};
        if (m_classEditor)
            m_classEditor->refresh();
        break;
    default:
        break;
    }
}
