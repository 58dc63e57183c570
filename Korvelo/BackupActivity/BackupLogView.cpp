/*
 * Builds the sheet that lists one project's backup entries. The constructor settles m_picked, lays
 * out header, scroll area and footer, and ends with fillList(), which reads the log of m_picked
 * and makes a row for each entry. The picker calls setPicked(), which stores the new project and
 * runs fillList() again, so entries are not kept between fills. The picker's item data are cleaned
 * paths compared as text with m_picked, so setPicked() needs a cleaned path to find its item.
 */
#include "Korvelo/BackupActivity/BackupLogView.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>

namespace {

QString noun(const QString &kind)
{
    if (kind == u"changes")
        return QStringLiteral("change");
    // Kinds come unchecked from the log, so an unknown one is counted as photos, just like
    // "photos" and "selects".
    return kind == u"lightroom" ? QStringLiteral("file") : QStringLiteral("photo");
}

QLabel *coloured(QLabel *label, const QColor &colour)
{
    // The palette is a copy and has to be set back to take effect; WindowText is the role a label
    // draws its text in.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QColor secondary(const QWidget *widget)
{
    // The palette's disabled text colour serves as the dimmed shade for labels that are themselves
    // enabled.
    return widget->palette().color(QPalette::Disabled, QPalette::WindowText);
}

// As wide as the longest day and time the locale writes, so every row's time shows whole
// and the column lines up.
int whenWidth(const QFontMetrics &metrics)
{
    // Measured once, with the metrics of the first call, instead of trying 84 dates for each row.
    // Later calls ignore their argument, so all rows have to use the same font.
    static const int width = [&] {
        int widest = 0;
        // The 22nd to the 28th of each month: every weekday with every month name.
        for (int month = 1; month <= 12; ++month)
            for (int day = 22; day <= 28; ++day) {
                // 23:59 has a two-digit hour in both clocks, as 23:59 or as 11:59 PM.
                const QDateTime at(QDate(2024, month, day), QTime(23, 59));
                widest = std::max(widest, metrics.horizontalAdvance(BackupLog::dayText(at) + QStringLiteral("  ")
                                                                    + BackupLog::timeText(at)));
            }
        return widest + 2;
    }();
    return width;
}

QWidget *entryRow(const BackupLog::Entry &entry, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    const QString when = BackupLog::dayText(entry.at) + QStringLiteral("  ") + BackupLog::timeText(entry.at);
    auto *whenLabel = coloured(new QLabel(when, row), secondary(parent));
    QFont digits = whenLabel->font();
    // The hint steers Qt to another fixed-width font when the family named below isn't found.
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    whenLabel->setFont(digits);
    whenLabel->setFixedWidth(whenWidth(QFontMetrics(digits)));

    auto *mark = coloured(new QLabel(entry.ok ? QStringLiteral("\u2713") : QStringLiteral("\u2717"), row),
                          entry.ok ? SystemColors::green() : SystemColors::orange());
    mark->setAccessibleName(entry.ok ? QStringLiteral("Backed up") : QStringLiteral("Failed"));

    auto *what = new MiddleElidedLabel(entry.what, row);
    what->setMinimumWidth(40);
    // Ignored drops the label's own width wish, so a long label is elided rather than pushing the
    // counts out of a list that can't scroll sideways.
    what->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // The mark goes by entry.ok and this colour by entry.failed; the log stores them as separate
    // fields and neither is checked against the other here.
    const bool failed = entry.failed >= 1;
    auto *counts = coloured(new QLabel(BackupLogView::countsText(entry), row),
                            failed ? SystemColors::orange() : secondary(parent));

    layout->addWidget(whenLabel);
    layout->addWidget(mark);
    layout->addWidget(what, 1);
    layout->addWidget(counts);
    // Joins the row into one phrase for screen readers, using the mark's spoken name instead of
    // its symbol.
    row->setAccessibleName(when + QStringLiteral(", ") + mark->accessibleName() + QStringLiteral(", ") + entry.what
                           + QStringLiteral(", ") + counts->text());
    return row;
}

} // namespace

BackupLogView::BackupLogView(const QList<Project> &projects, const std::optional<Project> &current, Sheet::Close close)
    : m_projects(projects)
{
    setAccessibleName(QStringLiteral("Backup Log"));
    // Dark before the rows are built: their secondary colours are read from it.
    setPalette(DarkAppearance::palette());
    // With no current project and an empty list, m_picked stays empty, which BackupLog::file()
    // turns into the "Other" log.
    if (current)
        m_picked = QDir::cleanPath(current->folder);
    else if (!projects.isEmpty())
        m_picked = QDir::cleanPath(projects.first().folder);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);
    // The header selects the picker's item by m_picked, so this must come after the choice above.
    addHeader(layout);

    auto *scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Backup log entries"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *listHost = new QWidget(scroll);
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(5);
    // The host already has its layout at this point, the order QScrollArea needs to show and size
    // it properly.
    scroll->setWidget(listHost);
    layout->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setDefault(true);
    // The close action may be an empty function, and calling one would throw; the button then does
    // nothing.
    connect(closeButton, &QPushButton::clicked, this, [close = std::move(close)] {
        if (close)
            close();
    });
    footer->addWidget(closeButton);
    layout->addLayout(footer);

    fillList();
}

void BackupLogView::addHeader(QVBoxLayout *layout)
{
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Backup Log"), this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    header->addWidget(title);
    header->addStretch(1);
    // With fewer than two projects m_picker stays null, which setPicked() tests for.
    if (m_projects.size() >= 2) {
        m_picker = new QComboBox(this);
        m_picker->setAccessibleName(QStringLiteral("Project"));
        m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const Project &project : m_projects)
            m_picker->addItem(project.name, QDir::cleanPath(project.folder));
        // A current project the list lacks shows no item.
        m_picker->setCurrentIndex(m_picker->findData(m_picked));
        // activated fires only on the user's choice, so the setCurrentIndex() call in setPicked()
        // doesn't come back here.
        connect(m_picker, &QComboBox::activated, this,
                [this](int index) { setPicked(m_picker->itemData(index).toString()); });
        header->addWidget(m_picker);
    }
    layout->addLayout(header);
}

void BackupLogView::setPicked(const QString &project)
{
    m_picked = project;
    if (m_picker)
        m_picker->setCurrentIndex(m_picker->findData(project));
    fillList();
}

void BackupLogView::fillList()
{
    QWidget *host = m_list->parentWidget();
    // takeAt() hands the item over, so the widget and the item are both deleted here. The closing
    // stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<BackupLog::Entry> entries = BackupLog::read(m_picked);
    if (entries.isEmpty()) {
        m_list->addWidget(coloured(new QLabel(QStringLiteral("Nothing backed up for this project yet."), host),
                                   secondary(host)));
    }
    // Entries are read oldest first, so walking backwards puts the newest on top.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
        m_list->addWidget(entryRow(*entry, host));
    // Takes up the spare height, so a few rows stay together at the top.
    m_list->addStretch(1);
}

QString BackupLogView::countsText(const BackupLog::Entry &entry)
{
    // A count of 1 gives "1 photo" and 0 gives "0 photos"; a retry of changes with 2 made and 1
    // failed ends as "2 changes synced after the drive came back, 1 failed".
    QString text = QLocale().toString(entry.count) + u' ' + noun(entry.kind) + (entry.count == 1 ? QString() : QStringLiteral("s"));
    if (entry.retry)
        text += u' ' + BackupLog::retryText(entry.kind == u"changes");
    if (entry.failed >= 1)
        text += QStringLiteral(", ") + QString::number(entry.failed) + QStringLiteral(" failed");
    return text;
}
