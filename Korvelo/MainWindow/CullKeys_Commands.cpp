// The culling commands' side of the keys: the question before a key changes every photo
// showing, and the loupe stepping on after a change.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/LaterAlerts.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "Platform/Settings/Defaults.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

// Turns a rating, colour-class or tag command into a change of photos in the library. Each setter
// words the question and wraps its change in a function; cullTargets() picks the photos,
// wholeSheetByKey() decides whether to ask first, and cull() makes the change and may step the
// loupe on. The change runs either at once or later, from the alert's answer, so what it needs is
// captured by value.
QString CullKeys::advanceSetting(Change change)
{
    switch (change) {
    case Change::tag:
        return QStringLiteral("advanceWhen.tag");
    case Change::colorClass:
        return QStringLiteral("advanceWhen.colorClass");
    case Change::rating:
        return QStringLiteral("advanceWhen.rating");
    }
    Q_UNREACHABLE();
}

QList<int> CullKeys::targets() const
{
    if (previewKey()) {
        const std::optional<int> current = m_sheet.currentPhotoIndex();
        return current ? QList<int>{*current} : QList<int>{};
    }
    return m_cells.shownPhotosOfSelection();
}

void CullKeys::setRating(int rating, bool fromKey)
{
    // The words are the start of a sentence that wholeSheetByKey() ends: rating 3 on 40 photos
    // asks "Give 3 stars to all 40 photos?", and rating 1 drops the "s".
    const QString what = rating == 0 ? QStringLiteral("Clear the stars of")
                                     : QStringLiteral("Give %1 star%2 to").arg(rating).arg(rating == 1 ? "" : "s");
    cullTargets(what, [rating](Photo &photo) { photo.setRating(rating); }, Change::rating, fromKey);
}

void CullKeys::setColorClass(int colorClass, bool fromKey)
{
    const QString what = colorClass == 0 ? QStringLiteral("Clear the colour class of")
                                         : QStringLiteral("Set the colour class %1 on")
                                               .arg(ColorClasses::current().name(colorClass).value_or(QStringLiteral("None")));
    cullTargets(what, [colorClass](Photo &photo) { photo.setColorClass(colorClass); }, Change::colorClass, fromKey);
}

void CullKeys::setTag(std::optional<bool> tag, bool fromKey)
{
    // One untagged target is enough to tag them all; only when all are tagged does the command
    // untag. The empty list is tested on its own because all_of() is true for it, which would
    // choose untagging.
    if (!tag) {
        const QList<int> photos = targets();
        tag = !m_sheet.library() || photos.isEmpty() || !std::all_of(photos.begin(), photos.end(), [this](int index) {
            return m_sheet.library()->photos().at(index).isTagged();
        });
    }
    cullTargets(*tag ? QStringLiteral("Tag") : QStringLiteral("Untag"),
                [tagged = *tag](Photo &photo) { photo.setTagged(tagged); }, Change::tag, fromKey);
}

void CullKeys::cullTargets(const QString &what, const std::function<void(Photo &)> &change, Change kind,
                           bool fromKey)
{
    if (!m_sheet.library())
        return;
    // The targets are fixed here, before any question, so a selection changed while the alert
    // waits doesn't alter which photos are changed.
    const QList<int> photos = targets();
    QStringList paths;
    for (int index : photos)
        paths.append(m_sheet.library()->photos().at(index).url());
    // The answer may come after the sheet was replaced: the photos are found again by path.
    const QPointer<CullKeys> self(this);
    // The guarded pointer turns null if this object is gone by the time the user answers, and the
    // library is tested again because it may be gone too.
    const auto agreed = [self, paths, change, kind] {
        if (self && self->m_sheet.library())
            self->cull(self->m_sheet.library()->positionsOf(paths), change, kind);
    };
    if (!wholeSheetByKey(photos, what, agreed, fromKey))
        cull(photos, change, kind);
}

void CullKeys::cull(const QList<int> &photos, const std::function<void(Photo &)> &change, Change kind)
{
    // Needs a library: both callers test for one just before.
    m_sheet.library()->update(photos, change);
    advanceIfWanted(kind);
}

bool CullKeys::wholeSheetByKey(const QList<int> &targets, const QString &what,
                               const std::function<void()> &then, bool fromKey)
{
    if (previewKey() || targets.size() <= 1 || !m_sheet.library() || !m_sheet.grid())
        return false;
    if (!fromKey && !pretendKeyForTest)
        return false;
    // One unselected cell is enough to skip the question: 39 of 40 selected are changed at once.
    if (m_sheet.grid()->selectedItems().size() < m_cells.numberOfItems())
        return false;
    if (pretendKeyForTest)
        return true;
    const QString count = QLocale().toString(targets.size());
    const Alert alert{what + QStringLiteral(" all ") + count + QStringLiteral(" photos?"),
                      QStringLiteral("Every photo showing is selected."),
                      {QStringLiteral("Set for All ") + count, Alert::cancel}};
    // The alert answers after this method has returned true, so the caller must not change the
    // photos itself. Any answer but 0 leaves them as they are.
    m_alerts.alertLater(alert, [then](int answer) {
        if (answer == 0)
            then();
    });
    return true;
}

// Where the command came from plays no part here: a menu command given with the preview window
// active steps on as a key does.
void CullKeys::advanceIfWanted(Change change)
{
    // Keys typed into the main window's loupe, or into another window, don't advance.
    if (previewKey() && Defaults::standard().boolValue(advanceSetting(change)).value_or(false))
        m_stepping.step(1);
}
