/*
 * Lets the user edit the user and client variables in two columns and stores them on request. The
 * constructor sorts the known keys into the columns by prefix, and group() builds a row for each.
 * Typing changes only m_values, the view's own copy; save() hands the filled ones to Variables and
 * then closes. Closing without save() drops the edits.
 */
#include "Korvelo/MetadataWindows/UserVariablesView.h"

#include "Korvelo/MetadataWindows/PanelControls.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

namespace {

// Holds labels for jobname and the user keys only, because label() maps client keys onto them. The
// table is built once, at the first call.
const QHash<QString, QString> &userLabels()
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("jobname"), QStringLiteral("Job name")},
        {QStringLiteral("username"), QStringLiteral("Name")},
        {QStringLiteral("usercompany"), QStringLiteral("Company")},
        {QStringLiteral("useraddress"), QStringLiteral("Address")},
        {QStringLiteral("useraddress2"), QStringLiteral("Address 2")},
        {QStringLiteral("usercity"), QStringLiteral("City")},
        {QStringLiteral("userstate"), QStringLiteral("State")},
        {QStringLiteral("userzip"), QStringLiteral("Postcode")},
        {QStringLiteral("usercountry"), QStringLiteral("Country")},
        {QStringLiteral("userphone"), QStringLiteral("Phone")},
        {QStringLiteral("usermobile"), QStringLiteral("Mobile")},
        {QStringLiteral("userweb"), QStringLiteral("Web")},
        {QStringLiteral("useremail"), QStringLiteral("Email")},
        {QStringLiteral("usercustom1"), QStringLiteral("Custom 1")},
        {QStringLiteral("usercustom2"), QStringLiteral("Custom 2")},
        {QStringLiteral("usercustom3"), QStringLiteral("Custom 3")},
    };
    return labels;
}

// Keeps the order of Variables::userKeys(), which thereby becomes the order of the rows.
QStringList keysWhere(const std::function<bool(const QString &)> &belongs)
{
    QStringList names;
    for (const QString &name : Variables::userKeys()) {
        if (belongs(name))
            names.append(name);
    }
    return names;
}

// The heading of a column. (A plain label until the panels' shared section bar exists.)
QLabel *sectionBar(const QString &title)
{
    auto *bar = new QLabel(title);
    bar->setAccessibleName(title);
    bar->setStyleSheet(QStringLiteral("background: rgb(61,123,217); color: white; font-weight: 600;"
                                      "border-radius: 6px; padding: 4px 10px;"));
    return bar;
}

} // namespace

UserVariablesView::UserVariablesView(const QMap<QString, QString> &values, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_values(values)
    , m_close(std::move(close))
{
    setAccessibleName(QStringLiteral("User/Client Variables"));
    // The columns are built without a parent; they get this view as theirs when the layout is
    // added below.
    auto *columns = new QHBoxLayout;
    columns->setSpacing(20);
    // "jobname" lacks the "user" prefix and so is named here. A key with neither prefix, "user" or
    // "client", gets no field.
    columns->addWidget(group(QStringLiteral("You"), keysWhere([](const QString &name) {
                                 return name.startsWith(QLatin1String("user")) || name == QLatin1String("jobname");
                             })),
                       0, Qt::AlignTop);
    columns->addWidget(group(QStringLiteral("Client"),
                             keysWhere([](const QString &name) { return name.startsWith(QLatin1String("client")); })),
                       0, Qt::AlignTop);
    columns->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addLayout(columns);
    layout->addStretch(1);
    layout->addLayout(PanelControls::closingRow(this, QStringLiteral("Save"), [this] { save(); }, [this] { m_close(); }));
}

QString UserVariablesView::label(const QString &name)
{
    QString user = name;
    // Only the leading six characters change: "clientcity" becomes "usercity" and gets the label
    // "City".
    if (name.startsWith(QLatin1String("client")))
        user.replace(0, int(qstrlen("client")), QStringLiteral("user"));
    // A key without a label is shown under its own name, not the rewritten one: "clientx" stays
    // "clientx" instead of turning into "userx".
    return userLabels().value(user, name);
}

QWidget *UserVariablesView::group(const QString &title, const QStringList &names)
{
    auto *column = new QWidget;
    column->setFixedWidth(330);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(sectionBar(title));
    for (const QString &name : names) {
        auto *caption = new QLabel(label(name));
        caption->setFixedWidth(80);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont small = caption->font();
        small.setPointSize(11);
        caption->setFont(small);
        // Both columns share their labels, so the column's title goes in front to tell the fields
        // apart: "You City" and "Client City".
        QLineEdit *field = PanelControls::field(QStringLiteral("%1 %2").arg(title, label(name)),
                                                QStringLiteral("{%1}").arg(name));
        // The object name is the variable's key, so findChild() can find a field by it.
        field->setObjectName(name);
        field->setText(m_values.value(name));
        // textEdited() comes from the user's edits, not from the setText() above. `name` is
        // captured by value because the loop's reference ends with the loop.
        connect(field, &QLineEdit::textEdited, this, [this, name](const QString &text) { m_values[name] = text; });
        connect(field, &QLineEdit::returnPressed, this, &UserVariablesView::save);
        auto *row = new QHBoxLayout;
        row->addWidget(caption);
        row->addWidget(field, 1);
        layout->addLayout(row);
    }
    return column;
}

void UserVariablesView::save()
{
    QMap<QString, QString> kept;
    // Goes through m_values rather than the fields, so a filled variable without a row is kept as
    // well. Cleared ones are left out: "usercity" with "Oslo" and an empty "userzip" leave one
    // entry. A value of spaces counts as filled.
    for (auto entry = m_values.cbegin(); entry != m_values.cend(); ++entry) {
        if (!entry.value().isEmpty())
            kept.insert(entry.key(), entry.value());
    }
    Variables::setUserVariables(kept);
    m_close();
}
