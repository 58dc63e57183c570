/*
 * Presents one UploadModel as two stacked pages: a chooser of the connection and of what to send,
 * and an editor for one connection's draft. What the user does is written to the model, and the
 * model's changed signal leads back to refresh(), which picks the page and fills it again. The
 * model is therefore the only place that state is kept, and the widgets merely mirror it. Signals
 * that also fire on changes made in code are blocked while a page is filled, so that drawing the
 * model is not taken for input. Both pages are built before the first refresh, which needs their
 * widgets.
 */
#include "Korvelo/DeliveryWindows/UploadView.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/DeliveryWindows/DeliveryFields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Created without a parent: the layout it is added to hands it to the page, which then owns it.
QPushButton *button(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setAccessibleName(text);
    return button;
}

// The colour is a palette role and not a fixed value, so it follows the theme. The accessible name
// is set only once here, so code that changes the text later has to set the name again, as
// refreshChooser() and refreshEditor() do.
QLabel *secondary(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAccessibleName(text);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QVBoxLayout *face(QWidget *widget)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    return column;
}

QString shortKind(UploadConnection::Kind kind)
{
    // There is no default case, so a compiler can warn when a kind is added without a label. SFTP
    // leaves the switch to reach the return that the function needs at its end anyway.
    switch (kind) {
    case UploadConnection::Kind::ftp: return QStringLiteral("FTP");
    case UploadConnection::Kind::ftps: return QStringLiteral("FTPS");
    case UploadConnection::Kind::sftp: break;
    }
    return QStringLiteral("SFTP");
}

} // namespace

UploadView::UploadView(UploadModel *model, std::function<void()> close, Go go, bool forSettings, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_close(std::move(close))
    , m_go(std::move(go))
    , m_faces(new QStackedWidget)
{
    // As a child of the view the model is deleted with it, so nothing else may own it.
    m_model->setParent(this);
    setAccessibleName(tr("Upload"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The order is the page number: the chooser is 0 and the editor 1, and refresh() selects by
    // these numbers.
    m_faces->addWidget(chooser(forSettings));
    m_faces->addWidget(editor());
    column->addWidget(m_faces);
    connect(m_model, &UploadModel::changed, this, &UploadView::refresh);
    // No changed signal has arrived yet, so the first filling is asked for directly.
    refresh();
}

QString UploadView::entry(const UploadConnection &connection)
{
    return connection.name + QStringLiteral(" (") + shortKind(connection.kind) + QStringLiteral(")");
}

QString UploadView::summary(const UploadConnection &connection)
{
    // User "anna", host "photos" and folder "/jobs" give "anna@photos  →  /jobs"; with an empty
    // folder the text ends after the host.
    QString text = connection.user + QLatin1Char('@') + connection.host;
    if (!connection.folder.isEmpty())
        text += QStringLiteral("  \u2192  ") + connection.folder;
    return text;
}

QWidget *UploadView::chooser(bool forSettings)
{
    auto *widget = new QWidget;
    auto *column = face(widget);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("Connection:"));
    m_connection = new QComboBox;
    m_connection->setAccessibleName(tr("Connection"));
    label->setBuddy(m_connection);
    // On the state, not on activated: a screen reader or the keyboard changes it too.
    connect(m_connection, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means nothing is selected, so there is no connection to look up.
        // Otherwise the row is also the position in connections(), because refreshChooser() adds
        // the rows in that order.
        if (index >= 0)
            m_model->select(m_model->connections().at(index).id);
    });
    m_edit = button(tr("Edit…"));
    connect(m_edit, &QPushButton::clicked, m_model, &UploadModel::editCurrent);
    QPushButton *newConnection = button(tr("New…"));
    connect(newConnection, &QPushButton::clicked, m_model, &UploadModel::startNew);
    row->addWidget(label);
    row->addWidget(m_connection, 1);
    row->addWidget(m_edit);
    row->addWidget(newConnection);
    column->addLayout(row);

    m_summary = secondary(QString());
    column->addWidget(m_summary);

    column->addWidget(new QLabel(tr("Send:")));
    m_send = new QButtonGroup(widget);
    const QList<std::pair<QString, bool>> choices{
        {tr("JPEGs made with the Export settings (size, crop, watermark, rename)"), true},
        {tr("The original files"), false}};
    for (const auto &[text, jpegs] : choices) {
        auto *choice = new QRadioButton(text);
        choice->setAccessibleName(text);
        // The ids carry the meaning, 1 for JPEGs and 0 for originals. The toggle handler below and
        // refreshChooser() both rely on them.
        m_send->addButton(choice, jpegs ? 1 : 0);
        column->addWidget(choice);
    }
    connect(m_send, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Going from originals to JPEGs toggles two buttons: id 0 goes off and id 1 goes on.
        // Acting only on the one switched on gives the model a single call, here with true.
        if (checked)
            m_model->setSendJPEGs(id == 1);
    });

    column->addStretch();
    // In the settings m_upload keeps its null pointer, which refreshChooser() tests before using
    // it.
    if (forSettings)
        return widget;
    auto *bottom = new QHBoxLayout;
    // The count is read once, while the page is built; refreshChooser() does not touch this label.
    const int count = m_model->count();
    bottom->addWidget(secondary(QString::number(count) + (count == 1 ? tr(" photo") : tr(" photos"))));
    bottom->addStretch();
    QPushButton *cancel = button(tr("Cancel"));
    // The editor's Cancel has the same shortcut. The stack hides the page that is not current, and
    // a hidden button's shortcut does not fire, so the two never compete.
    cancel->setShortcut(Qt::Key_Escape);
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    m_upload = button(tr("Upload"));
    m_upload->setDefault(true);
    connect(m_upload, &QPushButton::clicked, this, [this] {
        const std::optional<UploadConnection> connection = m_model->current();
        if (!connection)
            return;
        // Connection and choice are held in locals before closing, so what is sent is what was
        // shown at the click. m_go is still read from this view after m_close returns, so m_close
        // must leave the view alive until then.
        const bool sendJPEGs = m_model->sendJPEGs();
        m_close();
        m_go(*connection, sendJPEGs);
    });
    bottom->addWidget(cancel);
    bottom->addWidget(m_upload);
    column->addLayout(bottom);
    return widget;
}

QLineEdit *UploadView::field(const QString &name, const std::function<void(UploadConnection &, const QString &)> &apply)
{
    auto *field = new QLineEdit;
    field->setAccessibleName(name);
    // textEdited fires for typing but not for setText, so filling the field in code does not write
    // back to the draft. The lambda holds its own copy of apply, since it runs long after the
    // caller's reference has gone.
    connect(field, &QLineEdit::textEdited, this, [this, apply](const QString &text) {
        editDraft([&](UploadConnection &draft) { apply(draft, text); });
    });
    return field;
}

void UploadView::editDraft(const std::function<void(UploadConnection &)> &edit)
{
    // The edit works on a copy, and the whole draft then goes back through setDraft, so the model
    // sees every change as one complete connection.
    UploadConnection draft = m_model->draft();
    edit(draft);
    m_model->setDraft(draft);
    // Updated from the edited copy itself, so the buttons follow the typing without relying on a
    // signal from the model.
    showConnectionButtons(draft);
}

void UploadView::showConnectionButtons(const UploadConnection &draft)
{
    const QString noHost = QStringLiteral("Type the server's address first.");
    GreyedReason::enable(*m_saveConnection, !draft.host.isEmpty(), noHost);
    // The missing server is checked first, so its reason wins even while a test is running. A
    // running test holds back only Test, not Save.
    GreyedReason::enable(*m_testConnection,
                         draft.host.isEmpty() ? std::optional(noHost)
                         : m_model->isTesting() ? std::optional(QStringLiteral("The connection is being tested."))
                                                : std::nullopt);
}

QWidget *UploadView::editor()
{
    auto *widget = new QWidget;
    auto *column = face(widget);
    auto *title = new QLabel(tr("Connection"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    auto *form = m_form = new QFormLayout;
    m_name = field(tr("Name"), [](UploadConnection &draft, const QString &text) { draft.name = text; });
    m_kind = new QComboBox;
    m_kind->setAccessibleName(tr("Type"));
    for (UploadConnection::Kind kind : UploadConnection::allKinds())
        m_kind->addItem(UploadConnection::toString(kind), int(kind));
    // Connected only after the items are in: the first item added to an empty box moves the index
    // from -1 to 0. That would run editDraft(), which reaches for buttons that are not created
    // until further down.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int index) {
        editDraft([&](UploadConnection &draft) { draft.kind = UploadConnection::Kind(m_kind->itemData(index).toInt()); });
    });
    m_host = field(tr("Server"), [](UploadConnection &draft, const QString &text) { draft.host = text; });
    m_port = field(tr("Port"), [](UploadConnection &draft, const QString &text) {
        bool whole = false;
        const int port = text.toInt(&whole);
        // "2222" is stored as 2222, while an empty field or "0" leaves the port unset. The range
        // is tested here as well because the validator lets unfinished input stand, and textEdited
        // reports that too.
        draft.port = whole && port >= 1 && port <= DeliveryFields::highestPort ? std::optional(port) : std::nullopt;
    });
    m_port->setValidator(new QIntValidator(1, DeliveryFields::highestPort, m_port));
    m_user = field(tr("User name"), [](UploadConnection &draft, const QString &text) { draft.user = text; });
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(tr("Password"));
    // The password is not part of the draft, so it goes to the model by its own call and not
    // through editDraft().
    connect(m_password, &QLineEdit::textEdited, m_model, &UploadModel::setEditingPassword);
    m_folder = field(tr("Folder on the server"), [](UploadConnection &draft, const QString &text) { draft.folder = text; });
    m_folder->setPlaceholderText(QStringLiteral("/galleries/{jobname}"));
    m_passive = new QCheckBox;
    m_passive->setAccessibleName(tr("Passive mode"));
    connect(m_passive, &QCheckBox::toggled, this, [this](bool on) {
        editDraft([&](UploadConnection &draft) { draft.passive = on; });
    });
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Type:"), m_kind);
    form->addRow(tr("Server:"), m_host);
    form->addRow(tr("Port:"), m_port);
    form->addRow(tr("User name:"), m_user);
    form->addRow(tr("Password (kept in the keyring):"), m_password);
    form->addRow(tr("Folder on the server:"), m_folder);
    form->addRow(tr("Passive mode:"), m_passive);
    column->addLayout(form);
    m_testOutcome = secondary(QString());
    m_testOutcome->setWordWrap(true);
    column->addWidget(m_testOutcome);
    column->addStretch();

    // The buttons of this row only call the model. The page turns when changed arrives and
    // refresh() finds that isEditing() has become false.
    auto *row = new QHBoxLayout;
    m_delete = button(tr("Delete"));
    connect(m_delete, &QPushButton::clicked, m_model, &UploadModel::deleteDraft);
    m_testConnection = button(tr("Test Connection"));
    connect(m_testConnection, &QPushButton::clicked, m_model, &UploadModel::testDraft);
    QPushButton *cancel = button(tr("Cancel"));
    cancel->setShortcut(Qt::Key_Escape);
    connect(cancel, &QPushButton::clicked, m_model, &UploadModel::cancelEditing);
    m_saveConnection = button(tr("Save Connection"));
    m_saveConnection->setDefault(true);
    connect(m_saveConnection, &QPushButton::clicked, m_model, &UploadModel::saveDraft);
    row->addWidget(m_delete);
    row->addWidget(m_testConnection);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(m_saveConnection);
    column->addLayout(row);
    return widget;
}

void UploadView::refresh()
{
    // Only the page being shown is filled. The other may hold old values, which is harmless
    // because it is filled again when its turn comes.
    m_faces->setCurrentIndex(m_model->isEditing() ? 1 : 0);
    if (m_model->isEditing())
        refreshEditor();
    else
        refreshChooser();
}

void UploadView::refreshChooser()
{
    // Clearing and refilling the box moves its index, and each move would otherwise select a
    // connection in the model that is just being drawn.
    const QSignalBlocker quiet(m_connection);
    m_connection->clear();
    for (const UploadConnection &connection : m_model->connections())
        m_connection->addItem(entry(connection));
    const std::optional<UploadConnection> current = m_model->current();
    const auto &connections = m_model->connections();
    // The row is found by id, not by name: with ids a, b, c and c current it is 2. This counts on
    // the current connection being in the list. With none current, -1 leaves the box without a
    // selection.
    m_connection->setCurrentIndex(current ? int(std::ranges::find(connections, current->id, &UploadConnection::id)
                                                - connections.cbegin())
                                          : -1);
    const QString noConnection = QStringLiteral("Choose a connection first, or add one with +.");
    GreyedReason::enable(*m_edit, current.has_value(), noConnection);
    if (m_upload)
        GreyedReason::enable(*m_upload, current.has_value(), noConnection);
    m_summary->setVisible(current.has_value());
    if (current) {
        m_summary->setText(summary(*current));
        m_summary->setAccessibleName(m_summary->text());
    }
    // The group is blocked, not the buttons, since idToggled comes from the group. The buttons
    // still switch each other off.
    const QSignalBlocker quietSend(m_send);
    m_send->button(m_model->sendJPEGs() ? 1 : 0)->setChecked(true);
}

void UploadView::refreshEditor()
{
    const UploadConnection &draft = m_model->draft();
    DeliveryFields::showText(m_name, draft.name);
    {
        // Unlike textEdited, currentIndexChanged also fires when code sets the index, which would
        // write the draft back while it is being shown. The check box below is blocked for the
        // same reason.
        const QSignalBlocker quiet(m_kind);
        m_kind->setCurrentIndex(m_kind->findData(int(draft.kind)));
    }
    DeliveryFields::showText(m_host, draft.host);
    // An unset port shows as an empty field, with the default port of the draft's kind as the
    // placeholder.
    DeliveryFields::showText(m_port, draft.port ? QString::number(*draft.port) : QString());
    m_port->setPlaceholderText(QString::number(draft.defaultPort()));
    DeliveryFields::showText(m_user, draft.user);
    DeliveryFields::showText(m_password, m_model->editingPassword());
    DeliveryFields::showText(m_folder, draft.folder);
    {
        const QSignalBlocker quiet(m_passive);
        m_passive->setChecked(draft.passive);
    }
    // The row's label goes with the box while the kind is SFTP.
    m_form->setRowVisible(m_passive, draft.kind != UploadConnection::Kind::sftp);
    // A new draft has nothing stored that could be deleted.
    m_delete->setVisible(m_model->draftIsSaved());
    showConnectionButtons(draft);
    m_testOutcome->setVisible(m_model->testOutcome().has_value());
    m_testOutcome->setText(m_model->testOutcome().value_or(QString()));
    m_testOutcome->setAccessibleName(m_testOutcome->text());
}
