/*
 * Edits a working copy of the custom sorts in a grid of rows, and hands it to the caller only on
 * Save. Typing changes the matching entry of m_sorts in place, while adding or removing a sort
 * changes the list and then rebuilds all the rows. The rows know their sort by id, not by
 * position. Saving filters out incomplete sorts, passes the rest to the save callback and then
 * closes; cancelling just closes, so the edits are dropped.
 */
#include "Korvelo/MetadataWindows/CustomSortsView.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/MetadataWindows/PanelControls.h"
#include "KorveloCore/Support/UnicodeText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLineEdit *keyField(const QString &name, const QString &placeholder, const QString &text, int width,
                    std::function<void(const QString &)> edited)
{
    QLineEdit *field = PanelControls::field(name, placeholder);
    field->setText(text);
    field->setFixedWidth(width);
    // textEdited is emitted for the user's typing and not for setText, so filling the field
    // doesn't report an edit.
    QObject::connect(field, &QLineEdit::textEdited, field, [edited = std::move(edited)](const QString &value) { edited(value); });
    return field;
}

} // namespace

// An empty list opens with the example sort as its only row. It is an ordinary entry of m_sorts,
// so Save keeps it unless it is removed or its name or first key is cleared.
CustomSortsView::CustomSortsView(const QList<CustomSort> &sorts, std::function<void()> close,
                                 std::function<void(const QList<CustomSort> &)> save, QWidget *parent)
    : QWidget(parent)
    , m_sorts(sorts.isEmpty() ? QList<CustomSort>{example()} : sorts)
    , m_close(std::move(close))
    , m_save(std::move(save))
    , m_grid(new QGridLayout)
{
    setAccessibleName(QStringLiteral("Custom Sorts"));
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    // Made before showRows runs, which enables or greys this button at its end.
    m_add = PanelControls::button(QStringLiteral("Add Sort"), [this] { addSort(); });

    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    auto *gridRow = new QHBoxLayout;
    gridRow->addLayout(m_grid);
    gridRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(PanelControls::helpText(
        QStringLiteral("Sort by anything you can write as variables. Each sort appears in the Sort menu. Ties fall "
                       "back to the file name."),
        PanelControls::TextSize::Callout));
    layout->addLayout(gridRow);
    layout->addLayout(addRow);
    layout->addWidget(PanelControls::helpText(
        QStringLiteral("Examples: {f} aperture · {iso} ISO · {lens} lens · {model} camera · {city} city · {rating} "
                       "stars · {datesort}{time} capture time"),
        PanelControls::TextSize::Caption));
    layout->addStretch(1);
    // The constructor's parameters hide the members here: save is the callback, already moved
    // from, so the method needs this->, and closing goes through m_close for the same reason.
    layout->addLayout(PanelControls::closingRow(this, QStringLiteral("Save"), [this] { this->save(); }, [this] { m_close(); }));
    showRows();
}

CustomSort CustomSortsView::example()
{
    CustomSort sort;
    sort.name = QStringLiteral("Aperture");
    sort.primary = QStringLiteral("{f}");
    sort.secondary = QStringLiteral("{datesort}{time}");
    sort.reverseSecondary = true;
    return sort;
}

// The pointer leads into m_sorts and holds only until the list changes, so it is looked up anew
// for each edit and not kept. Ids must be unique, as the first match wins.
CustomSort *CustomSortsView::sortWith(const QUuid &id)
{
    for (CustomSort &sort : m_sorts) {
        if (sort.id == id)
            return &sort;
    }
    return nullptr;
}

void CustomSortsView::showRows()
{
    // The old rows are cleared first, because the number of rows and the sort each one stands for
    // may both have changed.
    PanelControls::clear(m_grid);
    int column = 0;
    for (const char *title : {"Name", "Sort by", "Then by", "Reverse"})
        m_grid->addWidget(heading(QString::fromUtf8(title)), 0, column++);
    for (int row = 0; row < m_sorts.size(); ++row) {
        const CustomSort &sort = m_sorts[row];
        const QUuid id = sort.id;
        // Turns a small setter into a slot for this row. Typing "ISO" in the Name field calls the
        // slot with that text, which finds the sort by id and sets its name; if the sort has gone,
        // nothing happens. The value is generic so that text fields and the check box can share
        // it.
        const auto edit = [this, id](auto change) {
            return [this, id, change](const auto &value) {
                if (CustomSort *edited = sortWith(id))
                    change(*edited, value);
            };
        };
        // Row 0 of the grid holds the headings, so the sort at index 0 goes in grid row 1.
        m_grid->addWidget(keyField(QStringLiteral("Name"), QStringLiteral("Aperture"), sort.name, 130,
                                   edit([](CustomSort &s, const QString &v) { s.name = v; })),
                          row + 1, 0);
        m_grid->addWidget(keyField(QStringLiteral("Sort by"), QStringLiteral("{f}"), sort.primary, 170,
                                   edit([](CustomSort &s, const QString &v) { s.primary = v; })),
                          row + 1, 1);
        m_grid->addWidget(keyField(QStringLiteral("Then by"), QStringLiteral("{datesort}{time}"), sort.secondary, 170,
                                   edit([](CustomSort &s, const QString &v) { s.secondary = v; })),
                          row + 1, 2);
        auto *reverse = new QCheckBox;
        reverse->setAccessibleName(QStringLiteral("Reverse"));
        reverse->setToolTip(QStringLiteral("Run the second sort backwards"));
        reverse->setChecked(sort.reverseSecondary);
        // Connected after setChecked, so showing the stored value doesn't count as an edit.
        connect(reverse, &QCheckBox::toggled, this, edit([](CustomSort &s, bool v) { s.reverseSecondary = v; }));
        m_grid->addWidget(reverse, row + 1, 3);
        auto *remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
        remove->setText(QStringLiteral("\u2296"));
        remove->setAccessibleName(QStringLiteral("Remove sort"));
        connect(remove, &QToolButton::clicked, this, [this, id] { removeSort(id); });
        m_grid->addWidget(remove, row + 1, 4);
    }
    // Worked out again on each rebuild, so the button greys when the limit is reached and comes
    // back once a sort is removed.
    GreyedReason::enable(*m_add, m_sorts.size() < CustomSort::limit,
                         QStringLiteral("%1 sorts is the most: remove one to add another.").arg(CustomSort::limit));
}

void CustomSortsView::addSort()
{
    // Holds the limit even if this is called while the button is greyed.
    if (m_sorts.size() >= CustomSort::limit)
        return;
    // The new sort is blank and isn't saved until it has a name and a first key.
    m_sorts.append(CustomSort{});
    showRows();
}

void CustomSortsView::removeSort(const QUuid &id)
{
    // The id is the row's own copy, not a reference into the list being changed.
    m_sorts.removeIf([&](const CustomSort &sort) { return sort.id == id; });
    showRows();
}

void CustomSortsView::save()
{
    QList<CustomSort> kept;
    for (const CustomSort &sort : std::as_const(m_sorts)) {
        // A name of spaces alone counts as empty, but a kept name is passed on untrimmed. The
        // second key may be empty. Incomplete rows are left out without a message.
        if (!UnicodeText::trimSpaces(sort.name).isEmpty() && !sort.primary.isEmpty())
            kept.append(sort);
    }
    m_save(kept);
    // Closing comes last, so if the save callback throws, the view stays open with its edits.
    m_close();
}
