/*
 * Sends the photographer from the copy sheet to a narrowed grid and back. The state lives in the
 * host: the filter to restore and, when the rule can be tested, the photos as they were together
 * with that test. review() fills the check and then narrows through showOnly(); allReviewed() ends
 * the round, after wentBack() has compared the noted photos with the library's present ones. A
 * saved filter is what marks a review as running, so allReviewed() without one merely hides the
 * bar.
 */
#include "Korvelo/Selects/SelectsReview.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Selects/SelectsCommand.h"
#include "Korvelo/Selects/SelectsHost.h"
#include "Korvelo/Selects/SelectsModel.h"

#include <algorithm>

namespace {

// Position of "Go Back" among the alert's buttons in wentBack(), where OK is 0; the two must
// change together.
constexpr int goBack = 1;

} // namespace

SelectsReview::SelectsReview(SelectsHost &host)
    : m_host(host)
{
}

void SelectsReview::hideBar()
{
    m_host.showReviewBar(false, {});
}

void SelectsReview::review(const SelectsModel &model, const QList<int> &photos, const QString &label)
{
    const std::shared_ptr<Library> &library = m_host.library();
    if (!library)
        return;
    // Dropped first: the rule "Selected" has no test, so the check of an earlier review would
    // otherwise stay in force.
    m_host.setReviewCheck(std::nullopt);
    if (const std::optional<SelectsRule::PickTest> isPick = model.pickRule()) {
        ReviewCheck check{{}, *isPick};
        // Indices the sheet no longer has are left out: nothing to compare them with.
        for (int index : photos)
            if (index >= 0 && index < library->photos().size())
                check.before.insert(index, library->photos().at(index));
        m_host.setReviewCheck(std::move(check));
    }
    showOnly(photos, label);
}

void SelectsReview::showOnly(const QList<int> &photos, const QString &label)
{
    const std::shared_ptr<Library> &library = m_host.library();
    if (!library)
        return;
    // A second narrowing finds a filter saved already; saving again would make the narrowed view
    // the one to restore.
    if (!m_host.reviewSaved())
        m_host.setReviewSaved(library->filter());
    m_host.changeFilter([&](SheetFilter &filter) {
        filter.view = SheetFilter::View::selected;
        filter.selected = QSet<int>(photos.cbegin(), photos.cend());
    });
    if (!library->groups().isEmpty())
        m_host.goToCell(0);
    m_host.updateStatus();
    m_host.showReviewBar(true, label + QStringLiteral(". Change ratings or tags here or in the Preview, then:"));
}

bool SelectsReview::wentBack()
{
    const std::shared_ptr<Library> &library = m_host.library();
    if (!m_host.reviewCheck() || !library)
        return false;
    // Waits before reading, so the comparison isn't made while writes are still pending.
    library->waitForWrites();
    QMap<QString, int> reasons;
    int lost = 0;
    const ReviewCheck &check = *m_host.reviewCheck();
    for (auto each = check.before.cbegin(); each != check.before.cend(); ++each) {
        if (each.key() < 0 || each.key() >= library->photos().size())
            continue;
        const Photo &now = library->photos().at(each.key());
        // Counts only photos that passed the rule before and fail it now; one that never passed
        // isn't lost.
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
    return m_host.runAlert(alert) == goBack;
}

void SelectsReview::allReviewed()
{
    if (!m_host.reviewSaved()) {
        hideBar();
        return;
    }
    if (wentBack())
        return;
    // A copy, because the host's own is cleared below, before the filter is put back.
    const SheetFilter saved = *m_host.reviewSaved();
    m_host.setReviewCheck(std::nullopt);
    m_host.setReviewSaved(std::nullopt);
    hideBar();
    if (m_host.inLoupe())
        m_host.showGrid();
    if (const std::shared_ptr<Library> library = m_host.library()) {
        library->waitForWrites();
        m_host.changeFilter([&](SheetFilter &filter) { filter = saved; });
    }
    SelectsCommand(m_host).copyToSelects();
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
    // Stable, so equal counts keep the map's key order. With rejected 1, untagged 3 and 4 lost,
    // the text is "(3 untagged, 1 rejected). They won't be copied to Selects."
    std::stable_sort(counted.begin(), counted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList parts;
    for (const auto &[reason, count] : counted)
        parts.append(QString::number(count) + u' ' + reason);
    return u'(' + parts.join(QStringLiteral(", ")) + QStringLiteral("). ")
           + (lost == 1 ? QStringLiteral("It won't") : QStringLiteral("They won't"))
           + QStringLiteral(" be copied to Selects.");
}
