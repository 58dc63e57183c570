/*
 * Runs a review of a choice of photos: the sheet is narrowed to them, a bar stays up while the
 * user changes ratings or tags, and the photos are then copied to Selects. review() keeps copies
 * of the photos as they were and hands over to showOnly(), which puts the sheet's filter aside;
 * allReviewed() compares, restores the filter and starts the copy. The copies and the filter live
 * in the controller, as reviewCheck and reviewSaved, and a set reviewSaved is what marks a review
 * as running.
 */
#include "Korvelo/MainWindow/SelectsReview.h"

#include "Korvelo/Common/Alert.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SelectsCommand.h"
#include "Korvelo/MainWindow/SelectsModel.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/ReviewBar.h"
#include "Korvelo/SheetChrome/SheetContainer.h"

#include <QPushButton>

#include <algorithm>

namespace {

// Must stay the place of Go Back in the button list of wentBack(), counted from 0.
constexpr int goBack = 1;

} // namespace

SelectsReview::SelectsReview(MainController &main)
    : m_main(main)
{
}

void SelectsReview::showBar(bool shown, const QString &text)
{
    if (ReviewBar *bar = m_main.views().reviewBar) {
        // Hiding leaves the old text alone, so hideBar() has none to give.
        if (shown)
            bar->setText(text);
        bar->setVisible(shown);
    }
    if (PreviewWindow *preview = m_main.previewIfMade())
        preview->toolbar()->allReviewed()->setVisible(shown);
    if (m_main.views().sheet)
        m_main.views().sheet->relayout();
}

void SelectsReview::hideBar()
{
    showBar(false);
}

void SelectsReview::review(const SelectsModel &model, const QList<int> &photos, const QString &label)
{
    const std::shared_ptr<Library> &library = m_main.library();
    if (!library)
        return;
    // A check left from an earlier review goes first: when the model has no pick rule, wentBack()
    // must find none and ask nothing.
    m_main.reviewCheck.reset();
    if (const std::optional<SelectsRule::PickTest> isPick = model.pickRule()) {
        ReviewCheck check{{}, *isPick};
        // Indices the sheet no longer has are left out: nothing to compare them with.
        for (int index : photos)
            if (index >= 0 && index < library->photos().size())
                check.before.insert(index, library->photos().at(index));
        m_main.reviewCheck = std::move(check);
    }
    showOnly(photos, label);
}

void SelectsReview::showOnly(const QList<int> &photos, const QString &label)
{
    const std::shared_ptr<Library> &library = m_main.library();
    if (!library)
        return;
    // Only the first call saves: a second review started during the first would otherwise save the
    // narrowed view, and allReviewed() would bring that back.
    if (!m_main.reviewSaved)
        m_main.reviewSaved = library->filter();
    m_main.sheetToolbarCommands().changeFilter([&](SheetFilter &filter) {
        filter.view = SheetFilter::View::selected;
        filter.selected = QSet<int>(photos.cbegin(), photos.cend());
    });
    if (!library->groups().isEmpty()) {
        m_main.sheetTargets().selectCells({0});
        m_main.grid()->scrollToItem(0);
        m_main.place().enterGroup(0);
    }
    m_main.sheetStatus().updateStatus();
    showBar(true, label + QStringLiteral(". Change ratings or tags here or in the Preview, then:"));
}

// True only when the user chose to go back; reviewCheck is left as it is, so the next attempt
// compares with the same earlier photos.
bool SelectsReview::wentBack()
{
    const std::shared_ptr<Library> &library = m_main.library();
    if (!m_main.reviewCheck || !library)
        return false;
    library->waitForWrites();
    QMap<QString, int> reasons;
    int lost = 0;
    const ReviewCheck &check = *m_main.reviewCheck;
    for (auto each = check.before.cbegin(); each != check.before.cend(); ++each) {
        if (each.key() < 0 || each.key() >= library->photos().size())
            continue;
        const Photo &now = library->photos().at(each.key());
        // Only lost picks count; a photo that became a pick during the review is passed over.
        if (check.isPick(*each) && !check.isPick(now)) {
            ++lost;
            ++reasons[SelectsRule::lostReason(*each, now)];
        }
    }
    if (lost == 0)
        return false;
    Alert alert;
    alert.message = lostMessage(lost);
    alert.informative = lostDetails(reasons, lost);
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Go Back")};
    return m_main.windowMessages().runAlert(alert) == goBack;
}

void SelectsReview::allReviewed()
{
    if (!m_main.reviewSaved) {
        hideBar();
        return;
    }
    // Going back leaves the filter, the check and the bar in place, so the review goes on.
    if (wentBack())
        return;
    // A copy, because reviewSaved is emptied before the filter is put back.
    const SheetFilter saved = *m_main.reviewSaved;
    m_main.reviewCheck.reset();
    m_main.reviewSaved.reset();
    hideBar();
    if (m_main.place().mode() == MainController::Mode::loupe)
        m_main.showGrid();
    if (const std::shared_ptr<Library> library = m_main.library()) {
        library->waitForWrites();
        m_main.sheetToolbarCommands().changeFilter([&](SheetFilter &filter) { filter = saved; });
    }
    SelectsCommand(m_main).copyToSelects();
}

QString SelectsReview::lostMessage(int lost)
{
    return QStringLiteral("You took %1 photo%2 out of your picks while reviewing")
        .arg(lost)
        .arg(lost == 1 ? QString() : QStringLiteral("s"));
}

QString SelectsReview::lostDetails(const QMap<QString, int> &reasons, int lost)
{
    QList<std::pair<QString, int>> counted;
    for (auto each = reasons.cbegin(); each != reasons.cend(); ++each)
        counted.append({each.key(), each.value()});
    // The map gives the reasons in key order and the stable sort keeps that among equal counts: a
    // 1, b 3, c 1 becomes 3 b, 1 a, 1 c.
    std::stable_sort(counted.begin(), counted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList parts;
    for (const auto &[reason, count] : counted)
        parts.append(QString::number(count) + u' ' + reason);
    return u'(' + parts.join(QStringLiteral(", ")) + QStringLiteral("). ")
           + (lost == 1 ? QStringLiteral("It won't") : QStringLiteral("They won't"))
           + QStringLiteral(" be copied to Selects.");
}
