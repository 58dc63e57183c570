#pragma once

#include <QList>
#include <QMap>
#include <QString>

class SelectsHost;
class SelectsModel;

// The review the Selects sheet can send the photographer on before copying: the sheet
// shows only the photos in question under the review bar; "All Reviewed" tells how many
// picks fell out while reviewing and why (with a way back), then restores the sheet's
// filter and opens the Selects sheet again.
//
// Thread: main thread only.
class SelectsReview
{
public:
    explicit SelectsReview(SelectsHost &host);

    // Narrows the sheet to `photos` (keeping the filter of before the first narrowing to
    // restore) with `label` in the bar.
    void showOnly(const QList<int> &photos, const QString &label);
    // Notes the photos and the model's pick rule first, so the end can compare.
    void review(const SelectsModel &model, const QList<int> &photos, const QString &label);
    void allReviewed();
    // Hides the bar and the preview window's "All Reviewed".
    void hideBar();

    // "You took 2 photos out of your picks while reviewing" and "(1 rejected, 1 untagged).
    // They won't be copied to Selects.": reasons by count, largest first.
    static QString lostMessage(int lost);
    static QString lostDetails(const QMap<QString, int> &reasons, int lost);

private:
    // Whether the photographer went back to the review.
    bool wentBack();

    SelectsHost &m_host;
};
