/*
 * Keeps the saved upload connections, the selection and an editable draft, and mirrors the list
 * and selection into stored settings. Editing works on a copy: editCurrent() or startNew() fills
 * m_draft, and saveDraft() or deleteDraft() then applies it to the list, matched by id. Keyring
 * reads and connection tests answer later, so their callbacks first check that the model still
 * exists and that the answer still belongs to what is being edited.
 */
#include "Korvelo/DeliveryWindows/UploadModel.h"

#include "KorveloCore/Delivery/UploadKeychain.h"
#include "KorveloCore/Delivery/Uploader.h"
#include "Platform/Settings/Defaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <exception>

#include <algorithm>

namespace {

std::optional<QUuid> storedSelection()
{
    const QUuid id = QUuid::fromString(Defaults::standard().stringValue(UploadModel::selectedKey).value_or(QString()));
    // A missing key or text that isn't a UUID parses to the null QUuid, which counts as no
    // selection.
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

std::optional<UploadConnection> UploadModel::storedConnection()
{
    const std::optional<QUuid> id = storedSelection();
    const QList<UploadConnection> connections = UploadConnection::saved();
    // Each id is wrapped in an optional to compare with the stored one, so an empty selection
    // matches no connection and ends in none.
    const auto found = std::ranges::find(connections, id, [](const UploadConnection &c) { return std::optional(c.id); });
    return found == connections.cend() ? std::nullopt : std::optional(*found);
}

bool UploadModel::storedSendJPEGs()
{
    return Defaults::standard().boolValue(sendJPEGsKey).value_or(true);
}

UploadModel::UploadModel(int count, QObject *parent)
    : QObject(parent)
    , m_count(count)
    , m_connections(UploadConnection::saved())
    , m_selected(storedSelection())
    , m_sendJPEGs(storedSendJPEGs())
{
    // current() reads m_connections and m_selected, both initialised by now. With no connections
    // at all, this clears the stored key.
    if (!current())
        storeSelected(m_connections.isEmpty() ? std::nullopt : std::optional(m_connections.first().id));
}

std::optional<UploadConnection> UploadModel::current() const
{
    if (!m_selected)
        return std::nullopt;
    const auto found = std::ranges::find(m_connections, *m_selected, &UploadConnection::id);
    if (found == m_connections.cend())
        return std::nullopt;
    return *found;
}

bool UploadModel::draftIsSaved() const
{
    return std::ranges::find(m_connections, m_draft.id, &UploadConnection::id) != m_connections.cend();
}

void UploadModel::select(const std::optional<QUuid> &id)
{
    storeSelected(id);
    emit changed();
}

void UploadModel::setSendJPEGs(bool on)
{
    m_sendJPEGs = on;
    Defaults::standard().setValue(sendJPEGsKey, on);
    emit changed();
}

void UploadModel::setDraft(const UploadConnection &draft)
{
    // Compared before the assignment, which would otherwise hide the difference.
    const bool kindChanged = draft.kind != m_draft.kind;
    m_draft = draft;
    if (kindChanged)
        emit changed();
}

void UploadModel::setEditingPassword(const QString &password)
{
    m_editingPassword = password;
}

void UploadModel::editCurrent()
{
    const std::optional<UploadConnection> connection = current();
    if (!connection)
        return;
    m_draft = *connection;
    m_editing = true;
    m_editingPassword.clear();
    forgetTest();
    emit changed();
    // The keyring may answer after the model is destroyed; the QPointer is null then, where a
    // captured this would dangle.
    const QPointer<UploadModel> self(this);
    UploadKeychain::password(*connection, [self, id = connection->id](std::optional<QString> password) {
        // The user may have left this connection, or typed a password, meanwhile.
        if (!self || !self->m_editing || self->m_draft.id != id || !self->m_editingPassword.isEmpty())
            return;
        self->m_editingPassword = password.value_or(QString());
        emit self->changed();
    });
}

void UploadModel::startNew()
{
    m_draft = UploadConnection();
    m_editing = true;
    m_editingPassword.clear();
    forgetTest();
    emit changed();
}

void UploadModel::forgetTest()
{
    // Raising the number makes a running test's outcome stale: started as 1, it finds 2 when it
    // reports and is dropped.
    ++m_test;
    m_testing = false;
    m_testOutcome.reset();
}

QString UploadModel::testedFolder(const QString &typed)
{
    QStringList levels;
    for (const QString &level : typed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Stops at the first level with a brace, even if plain ones follow:
        // "/photos/2024/{year}/raw" gives "/photos/2024", and "{year}/raw" gives "/".
        if (level.contains(QLatin1Char('{')))
            break;
        levels.append(level);
    }
    return QLatin1Char('/') + levels.join(QLatin1Char('/'));
}

void UploadModel::testDraft()
{
    m_testing = true;
    m_testOutcome = tr("Testing the connection…");
    // The number is captured by the worker, so its report can be matched against the latest test.
    const int test = ++m_test;
    emit changed();
    const QPointer<UploadModel> self(this);
    const std::optional<QString> password =
        m_editingPassword.isEmpty() ? std::nullopt : std::optional(m_editingPassword);
    // The worker gets copies of the draft and password, so typing during the test doesn't affect
    // it, and it only passes self along without dereferencing it.
    QThreadPool::globalInstance()->start([self, test, connection = m_draft, password] {
        QString outcome = tr("The connection works: files can be uploaded to %1.").arg(testedFolder(connection.folder));
        try {
            Uploader::testConnection(testedFolder(connection.folder), connection, password);
        } catch (const std::exception &failure) {
            outcome = QString::fromUtf8(failure.what());
        }
        // Queued to the application object, which lives on the main thread, because the model may
        // be gone by now. Model members are therefore touched only on that thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, test, outcome] {
                if (!self || self->m_test != test)
                    return;
                self->m_testing = false;
                self->m_testOutcome = outcome;
                emit self->changed();
            },
            Qt::QueuedConnection);
    });
}

void UploadModel::saveDraft()
{
    QList<UploadConnection> connections = m_connections;
    const auto saved = std::ranges::find(connections, m_draft.id, &UploadConnection::id);
    // The id decides, not the name or host: a known one keeps its place in the list, an unknown
    // one goes to the end.
    if (saved != connections.end())
        *saved = m_draft;
    else
        connections.append(m_draft);
    storeConnections(connections);
    UploadKeychain::setPassword(m_editingPassword, m_draft, [](bool) {});
    storeSelected(m_draft.id);
    m_editing = false;
    emit changed();
}

void UploadModel::deleteDraft()
{
    UploadKeychain::setPassword(std::nullopt, m_draft, [](bool) {});
    QList<UploadConnection> connections = m_connections;
    // A draft that was never saved matches nothing, so the list stays as it was.
    connections.removeIf([this](const UploadConnection &connection) { return connection.id == m_draft.id; });
    storeConnections(connections);
    m_editing = false;
    // The local list has already lost the deleted connection, so first() is a remaining one; an
    // empty list clears the selection.
    storeSelected(connections.isEmpty() ? std::nullopt : std::optional(connections.first().id));
    emit changed();
}

void UploadModel::cancelEditing()
{
    // The draft is left as it is; the next editCurrent() or startNew() overwrites it.
    m_editing = false;
    emit changed();
}

void UploadModel::storeConnections(const QList<UploadConnection> &connections)
{
    m_connections = connections;
    UploadConnection::setSaved(connections);
}

void UploadModel::storeSelected(const std::optional<QUuid> &id)
{
    m_selected = id;
    // No selection is stored as a missing key, which storedSelection() reads back as none. The
    // callers emit changed() themselves, after their other updates.
    if (id)
        Defaults::standard().setValue(selectedKey, id->toString(QUuid::WithoutBraces));
    else
        Defaults::standard().remove(selectedKey);
}
