#include "Korvelo/Shell/ApplicationBus.h"

#include "KorveloCore/Support/AppPaths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Application");

} // namespace

const QString &ApplicationBus::id()
{
    static const QString name = QString::fromLatin1(AppPaths::applicationId);
    return name;
}

const QString &ApplicationBus::objectPath()
{
    static const QString path = QStringLiteral("/org/korvelo/Korvelo");
    return path;
}

const QString &ApplicationBus::spaceSaverAction()
{
    static const QString name = QStringLiteral("space-saver");
    return name;
}

ApplicationBus::ApplicationBus(QObject *parent)
    : QObject(parent)
{
}

ApplicationBus::~ApplicationBus()
{
    if (!m_owned)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(id());
    bus.unregisterObject(objectPath());
}

ApplicationBus::Claim ApplicationBus::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Claim::noBus;
    // The object first, so a caller that sees the name finds the interface behind it.
    bus.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        id(), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    m_owned = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (m_owned)
        return Claim::owned;
    bus.unregisterObject(objectPath());
    return Claim::elsewhere;
}

// QtDBus takes the connection, the object's export and the call from any thread, and
// delivers the calls the object answers through its own thread's event loop.
void ApplicationBus::startClaim()
{
    m_claim = std::async(std::launch::async, [this] { return claim(); });
}

ApplicationBus::Claim ApplicationBus::claimed()
{
    return m_claim.get();
}

QString ApplicationBus::handOver(const QStringList &urls)
{
    QDBusMessage call = urls.isEmpty()
        ? QDBusMessage::createMethodCall(id(), objectPath(), interfaceName, QStringLiteral("Activate"))
        : QDBusMessage::createMethodCall(id(), objectPath(), interfaceName, QStringLiteral("Open"));
    if (!urls.isEmpty())
        call << urls;
    call << QVariantMap();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}

// Each request is answered on receipt and handled from the event loop after: handling
// may ask a modal question (how to cull the folder), and the caller, blocked on the
// reply, would wait out the bus's timeout and report this copy as not answering.
void ApplicationBus::Activate(const QVariantMap &)
{
    QMetaObject::invokeMethod(this, &ApplicationBus::reopenRequested, Qt::QueuedConnection);
}

void ApplicationBus::Open(const QStringList &uris, const QVariantMap &)
{
    QMetaObject::invokeMethod(this, [this, uris] { emit openRequested(uris); }, Qt::QueuedConnection);
}

void ApplicationBus::ActivateAction(const QString &actionName, const QVariantList &, const QVariantMap &)
{
    QMetaObject::invokeMethod(this, [this, actionName] { emit actionRequested(actionName); }, Qt::QueuedConnection);
}
