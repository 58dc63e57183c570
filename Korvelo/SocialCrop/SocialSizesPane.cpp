/*
 * Lets the user edit the list of social sizes and writes it back after every change. m_sizes is
 * the working list, including rows still half typed, and store passes on the usable ones. Changes
 * to the number or order of sizes rebuild the whole grid through showRows, while typing in a field
 * goes through change, which leaves the widgets standing. The rows refer to their size by
 * position, so grid, m_sizes and m_shapes have to stay in step.
 */
#include "Korvelo/SocialCrop/SocialSizesPane.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/SheetChrome/BarSymbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <numeric>

namespace {

// Shapes in whole numbers up to this read as a:b; others as a ratio to 1.
constexpr qint64 smallShape = 32;
const SocialSize newSize{QStringLiteral("New size"), 1080, 1350};

QLineEdit *sideField(qint64 value, const QString &name)
{
    auto *field = FormLabels::named(new QLineEdit(QString::number(value)), name);
    field->setPlaceholderText(name);
    auto *validator = new QIntValidator(0, std::numeric_limits<int>::max(), field);
    // Group separators are neither shown nor accepted, because the edit handlers read the text
    // with toLongLong, which takes plain digits: "1,080" would come out as 0.
    QLocale plain = validator->locale();
    plain.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    validator->setLocale(plain);
    field->setValidator(validator);
    field->setFixedWidth(70);
    return field;
}

QLabel *header(const QString &text)
{
    auto *label = FormLabels::secondary(new QLabel(text));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

} // namespace

SocialSizesPane::SocialSizesPane(QWidget *parent)
    : QWidget(parent)
    , m_sizes(SocialSize::saved())
    , m_grid(new QGridLayout)
{
    setAccessibleName(QStringLiteral("Social sizes"));
    auto *intro = FormLabels::secondary(new QLabel(
        QStringLiteral("The sizes offered by File › Share for Social Media and Export's \"Social media size\". Photos "
                       "are cut to each shape (you check the crop first) and made exactly this many pixels. If "
                       "Instagram or another site changes its sizes, change them here.")));
    intro->setWordWrap(true);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(6);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *add = FormLabels::named(new QPushButton(QStringLiteral("Add a Size")), QStringLiteral("Add a Size"));
    connect(add, &QPushButton::clicked, this, [this] {
        m_sizes.append(newSize);
        // Rebuilding also updates the remove buttons, so one greyed on a lone first row becomes
        // usable once there are two.
        showRows();
        store();
    });
    auto *standard = FormLabels::named(new QPushButton(QStringLiteral("Put Back the Standard Sizes")),
                                       QStringLiteral("Put Back the Standard Sizes"));
    connect(standard, &QPushButton::clicked, this, [this] {
        m_sizes = SocialSize::standard();
        showRows();
        store();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(standard);
    buttons->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(intro);
    column->addLayout(m_grid);
    column->addLayout(buttons);
    column->addStretch();
    showRows();
}

QString SocialSizesPane::shape(const SocialSize &size)
{
    // Besides leaving the label blank, this keeps the division below from a divisor of 0, which
    // gcd gives for two zero sides.
    if (size.width < 1 || size.height < 1)
        return {};
    // 1080 by 1350 has the divisor 270 and reads 4:5. 1200 by 628 has the divisor 4, which leaves
    // 300:157, above smallShape, so it is written as a ratio, 1.91:1.
    const qint64 divisor = std::gcd(size.width, size.height);
    const qint64 a = size.width / divisor;
    const qint64 b = size.height / divisor;
    if (a <= smallShape && b <= smallShape)
        return QStringLiteral("%1:%2").arg(a).arg(b);
    return QString::asprintf("%.2f:1", size.ratio());
}

void SocialSizesPane::showRows()
{
    // takeAt only takes the item out of the layout. The widget is still a child of the pane and
    // would stay on screen under the new rows, so both are deleted.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers lead to labels just deleted; addRow fills the list again in the order of
    // m_sizes.
    m_shapes.clear();
    const QStringList titles{QStringLiteral("Name"), QStringLiteral("Width"), QStringLiteral("Height"),
                             QStringLiteral("Shape")};
    for (int column = 0; column < titles.size(); ++column)
        m_grid->addWidget(header(titles[column]), 0, column);
    for (int at = 0; at < m_sizes.size(); ++at)
        addRow(at);
}

void SocialSizesPane::addRow(int at)
{
    const SocialSize &size = m_sizes[at];
    // Row 0 holds the headers, so the size at 0 is in row 1.
    const int row = at + 1;
    auto *name = FormLabels::named(new QLineEdit(size.name), QStringLiteral("Name"));
    name->setPlaceholderText(QStringLiteral("Name"));
    name->setFixedWidth(260);
    auto *width = sideField(size.width, QStringLiteral("Width"));
    auto *height = sideField(size.height, QStringLiteral("Height"));
    auto *shape = FormLabels::named(FormLabels::secondary(new QLabel(SocialSizesPane::shape(size))),
                                    QStringLiteral("Shape"));
    shape->setFixedWidth(60);
    m_shapes.append(shape);
    auto *remove = FormLabels::named(new QToolButton, QStringLiteral("Remove this size"));
    remove->setIcon(BarSymbols::icon(QStringLiteral("minus.circle")));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Remove this size"));
    GreyedReason::enable(*remove, m_sizes.size() >= 2, QStringLiteral("The last size stays: add another before removing this one."));

    // The handlers keep `at` rather than a pointer into the list. It stays right because adding,
    // removing or restoring sizes replaces the rows and their handlers. textEdited reports the
    // user's typing only, not text set by code.
    connect(name, &QLineEdit::textEdited, this, [this, at](const QString &text) {
        SocialSize edited = m_sizes[at];
        edited.name = text;
        change(at, edited);
    });
    connect(width, &QLineEdit::textEdited, this, [this, at](const QString &text) {
        SocialSize edited = m_sizes[at];
        // An emptied field reads as 0, which blanks the shape and keeps the row out of the stored
        // list until a number is typed.
        edited.width = text.toLongLong();
        change(at, edited);
    });
    connect(height, &QLineEdit::textEdited, this, [this, at](const QString &text) {
        SocialSize edited = m_sizes[at];
        edited.height = text.toLongLong();
        change(at, edited);
    });
    // The row goes on the next turn: the button pressed is among the widgets removed.
    connect(remove, &QToolButton::clicked, this, [this, at] {
        // With the pane as its context, the queued call is dropped if the pane is destroyed before
        // it runs.
        QMetaObject::invokeMethod(
            this,
            [this, at] {
                m_sizes.removeAt(at);
                showRows();
                store();
            },
            Qt::QueuedConnection);
    });
    m_grid->addWidget(name, row, 0);
    m_grid->addWidget(width, row, 1);
    m_grid->addWidget(height, row, 2);
    m_grid->addWidget(shape, row, 3);
    m_grid->addWidget(remove, row, 4);
}

void SocialSizesPane::change(int at, const SocialSize &size)
{
    // Just this row's label is renewed. Calling showRows here would delete the field being typed
    // in, along with its focus and cursor.
    m_sizes[at] = size;
    m_shapes[at]->setText(shape(size));
    store();
}

void SocialSizesPane::store() const
{
    QList<SocialSize> usable;
    // Left-out rows remain in m_sizes, so they are stored as soon as a later edit makes them
    // usable; the order of the others is kept.
    for (const SocialSize &size : m_sizes)
        if (size.isUsable())
            usable.append(size);
    SocialSize::setSaved(usable);
}
