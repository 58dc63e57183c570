// Walking a stack in the loupe, and the commands that arrange the sheet: stacks shown or
// single frames, and the sort. Each keeps the photo the user is on.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"

namespace {

// Stacking that ends this soon after stacks were asked for needs no waiting sheet.
constexpr auto stackWaitDelay = std::chrono::milliseconds(400);

} // namespace

void MainController::cycle(int delta)
{
    if (!m_library || m_mode != Mode::loupe)
        return;
    const QList<QList<int>> members = m_library->members();
    if (m_position < 0 || m_position >= members.size() || members[m_position].size() < 2)
        return;
    const int member = m_member + delta;
    if (member < 0 || member >= members[m_position].size()) {
        Beep::sound();
        return;
    }
    m_library->browsing();
    m_member = member;
    m_seenInStack.insert(member);
    m_cycling = delta < 1 ? -1 : 1;
    m_currentPhoto = currentPhotoIndex();
    moveKeepingZoom();
}

void MainController::setStacked(bool on, bool remember)
{
    if (!m_library || m_library->isStacked() == on)
        return;
    const std::optional<int> current = currentPhotoIndex();
    if (remember)
        saveMode(m_library->key(), on);
    m_library->setStacked(on);
    if (on) {
        m_library->startStacking();
        if (!quiet)
            waitForStacksSoon(m_library, stackWaitDelay);
    }
    regroupKeeping(current);
}

void MainController::toggleStacksShown()
{
    if (!m_library)
        return;
    Library &library = *m_library;
    if (!library.filter().narrows()) {
        setStacked(!library.isStacked(), true);
    } else if (library.isStacked()) {
        const std::optional<int> current = currentPhotoIndex();
        library.setStackWhileFiltering(!library.stackWhileFiltering());
        regroupKeeping(current);
    } else {
        // Stacks asked for while filtering belong to the filtered view: the sheet's own
        // cull mode stays as the user chose it.
        library.setStackWhileFiltering(true);
        setStacked(true, false);
    }
    refreshToolbar();
    updateStatus();
}

void MainController::setSort(SortMethod sort, bool reverse)
{
    if (!m_library)
        return;
    const std::optional<int> current = currentPhotoIndex();
    // Choosing the random order again is asking for another one.
    if (sort == SortMethod::random)
        m_library->reshuffle();
    m_library->setSort(sort);
    m_library->setReversed(reverse);
    regroupKeeping(current);
}

void MainController::setCustomSort(const QString &name, bool reverse)
{
    if (!m_library)
        return;
    const std::optional<int> current = currentPhotoIndex();
    m_library->setContextFor(contextFor(m_library));
    m_library->setCustomName(name);
    m_library->setSort(SortMethod::custom);
    m_library->setReversed(reverse);
    regroupKeeping(current);
    refreshToolbar();
}

void MainController::regroupKeeping(std::optional<int> photo)
{
    if (photo)
        placeCurrent(*photo);
    regroup();
}
