// The page frame: the page's tile, title and hint above its controls, and its reset below.
#include "Korvelo/SettingsWindow/PreferencesView.h"

#include "Korvelo/Common/Text/ThumbnailLabels.h"
#include "Korvelo/SettingsWindow/CachingPage.h"
#include "Korvelo/SettingsWindow/EmailUploadPage.h"
#include "Korvelo/SettingsWindow/PM6ImportPage.h"
#include "Korvelo/SettingsWindow/PageTile.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"
#include "Korvelo/SocialCrop/SocialSizesPane.h"
#include "KorveloCore/Photos/ColorClasses.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Builds everything showPage() puts on screen and, on the way, repoints the members that reach
// into the page. The old page's widgets are still alive at this time, so each of those pointers
// has to be set or cleared here and can't be left to become null by itself.
QWidget *PreferencesView::frame(SettingsPage page)
{
    auto *framed = new QWidget;
    framed->setAccessibleName(SettingsPages::title(page));
    auto *column = new QVBoxLayout(framed);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(page));
    column->addWidget(SettingsControls::divider());

    m_content = content(page);
    if (page == SettingsPage::shortcuts) {
        // The shortcuts editor scrolls its own list: no scroll area, no mark.
        m_scroll = nullptr;
        // With no mark, markAnchor() returns early; with no scroll area, scrollTo() does too.
        m_mark = nullptr;
        m_content->setContentsMargins(4, 0, 4, 0);
        column->addWidget(m_content, 1);
    } else {
        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The content takes the viewport's width. As the horizontal bar is off, anything wider
        // than that would be cut with no way to scroll to it, which is why the window's minimum
        // size matters.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_content->setContentsMargins(20, 20, 20, 20);
        m_scroll->setWidget(m_content);
        // The mark is made on the content, not on the scroll area; markAnchor() looks for its
        // target in that same widget.
        m_mark = new SettingMark(m_content);
        column->addWidget(m_scroll, 1);
    }
    // Cleared first because footer() sets it just for pages that have reset keys. Without this, a
    // page with no footer would leave resetButton() pointing at the previous page's button until
    // that was deleted.
    m_resetButton = nullptr;
    if (SettingsPages::resetKeys(page)) {
        column->addWidget(SettingsControls::divider());
        column->addWidget(footer(page));
    }
    return framed;
}

QWidget *PreferencesView::header(SettingsPage page)
{
    auto *top = new QWidget;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(20, 16, 20, 12);
    row->setSpacing(12);
    row->addWidget(new PageTile(page, 34, 8, 17));
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    auto *title = new QLabel(SettingsPages::title(page));
    QFont big = title->font();
    // Scaled from the label's own font, so the title follows the desktop's text size: 10 points
    // becomes 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    title->setAccessibleName(title->text());
    words->addWidget(title);
    auto *hint = new QLabel(SettingsPages::hint(page));
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setAccessibleName(hint->text());
    hint->setWordWrap(true);
    words->addWidget(hint);
    row->addLayout(words, 1);
    return top;
}

QWidget *PreferencesView::footer(SettingsPage page)
{
    auto *bottom = new QWidget;
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(20, 10, 20, 10);
    row->addWidget(SettingsControls::caption(tr("Changes apply straight away.")));
    row->addStretch();
    // footer() is the one place that sets this pointer, and frame() has cleared it just before.
    // The click asks about the current page as stored, not about a page remembered by the button.
    m_resetButton = new QPushButton(tr("Reset %1…").arg(SettingsPages::title(page)));
    m_resetButton->setAccessibleName(m_resetButton->text());
    connect(m_resetButton, &QPushButton::clicked, this, &PreferencesView::askReset);
    row->addWidget(m_resetButton);
    return bottom;
}

QWidget *PreferencesView::content(SettingsPage page)
{
    // There is no default case, so a compiler can warn when a new page lacks one. Each page needs
    // its case: frame() uses the result without a null check.
    switch (page) {
    case SettingsPage::mostUsed: return mostUsed();
    case SettingsPage::general: return general();
    case SettingsPage::files: return files();
    case SettingsPage::contactSheet: return contactSheet();
    case SettingsPage::iptc: return iptc();
    case SettingsPage::preview: return previewPane();
    case SettingsPage::launching: return launching();
    case SettingsPage::shortcuts: return shortcutsPage();
    case SettingsPage::accessibility: return accessibility();
    case SettingsPage::korvelo: return korvelo();
    // runAlert was filled in by the constructor before the first page was built, so it can be
    // passed on as it is.
    case SettingsPage::caching: return new CachingPage(m_services.runAlert);
    case SettingsPage::email: return new EmailUploadPage;
    case SettingsPage::importPM:
        // The General and Contact Sheet pages edit the colour-class names and the label lines
        // as page state: they show the imported ones.
        return new PM6ImportPage([this] {
            classNames = ColorClasses::current().names();
            labels = ThumbnailLabels::stored().join(QLatin1Char('\n'));
        });
    case SettingsPage::social: return new SocialSizesPane;
    }
    return nullptr;
}
