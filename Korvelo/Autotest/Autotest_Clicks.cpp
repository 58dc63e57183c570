#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Plain clicks, ranges and toggles in the order a photographer mixes them, twice on one
// item to toggle it off again.
const QList<std::pair<int, Qt::KeyboardModifiers>> clicks{
    {2, Qt::NoModifier},    {7, Qt::ShiftModifier},   {10, Qt::ControlModifier},
    {13, Qt::ShiftModifier}, {4, Qt::NoModifier},      {1, Qt::ShiftModifier},
    {6, Qt::ControlModifier}, {6, Qt::ControlModifier}, {8, Qt::ShiftModifier},
};

QString clickLabel(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ShiftModifier)
        return QStringLiteral("\u21E7-click");
    if (modifiers & Qt::ControlModifier)
        return QStringLiteral("\u2318-click");
    return QStringLiteral("click");
}

QString numberList(const QList<int> &numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts.append(QString::number(number));
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

void Autotest::clickTest()
{
    main.sheetTabs().open({folder}, false, false, false, false);
    main.sheetToolbarCommands().setStacked(false, false);
    main.showGrid();
    // Clicks on a sheet still being read would land on cells that are not there yet, or
    // lose their selection when the read facts reload the grid.
    waitFor(QStringLiteral("the sheet to fill"), {0ms, 300ms}, [this] { return sheetFilled(); }, [this] {
        GridView &grid = *main.grid();
        grid.fitCells();
        for (const auto &[item, modifiers] : clicks)
            click(grid, item, modifiers);
        finish();
    });
}

bool Autotest::sheetFilled() const
{
    const std::shared_ptr<Library> library = main.library();
    const GridView *grid = main.grid();
    return library && grid && library->isMetadataReady() && !library->photos().isEmpty()
           && grid->layout().count == library->visible().size();
}

void Autotest::click(GridView &grid, int item, Qt::KeyboardModifiers modifiers)
{
    // A sheet too small for the sequence can't show what the grid does with its clicks.
    if (item < 0 || item >= grid.layout().count) {
        finding(QStringLiteral("no item %1").arg(item));
        return;
    }
    QWidget *surface = grid.viewport();
    const QPointF at = QRectF(grid.visualRect(item)).center();
    const QPointF global = surface->mapToGlobal(at);
    // The release waits in the queue, as the real one does while the press is handled; the
    // grid's handling of a press ends at its release, so the line reports both.
    QCoreApplication::postEvent(surface, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                         Qt::NoButton, modifiers));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(surface, &press);
    QCoreApplication::sendPostedEvents(surface, QEvent::MouseButtonRelease);

    const QList<int> selected = grid.selectedItems();
    const QString line = clickLabel(modifiers) + QStringLiteral(" %1: selected ").arg(item) + numberList(selected);
    // A plain click selects the clicked photo alone; anything else is the grid's fault and
    // is shown as it is.
    if (modifiers == Qt::NoModifier && selected != QList<int>{item})
        finding(line + QStringLiteral(" WRONG"));
    else
        print(line);
}
