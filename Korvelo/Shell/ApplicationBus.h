#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <future>

// One running copy per desktop session. The copy that owns the program's application id
// on the session bus answers the freedesktop application interface, which desktop
// launchers, file managers and a second launch of the program all use: Activate (the
// user started the program again: reopen), Open (files and folders to open) and
// ActivateAction (a launcher menu item, "space-saver"). A launch that finds the id owned
// hands its request over and ends.
//
// Main thread only, the claim's round trip aside; calls arrive from the main event loop.
class ApplicationBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // The application id: the bus name, the desktop entry's name and the object path.
    static const QString &id();
    static const QString &objectPath();
    // The launcher action that opens Space Saver.
    static const QString &spaceSaverAction();

    enum class Claim {
        owned,     // this copy answers for the session
        elsewhere, // another copy owns the id: hand the request over
        noBus,     // no session bus: run alone
    };

    explicit ApplicationBus(QObject *parent = nullptr);
    // Gives the id back, so a copy started later can own it.
    ~ApplicationBus() override;

    // Exports the interface and asks for the id, without queueing behind an owner.
    Claim claim();
    // The claim on a thread of its own: the answer is a round trip to the bus daemon,
    // which a launch spends building its window. `claimed()` waits for it.
    void startClaim();
    Claim claimed();

    // Asks the copy that owns the id to open `urls`, or to come forward when there are
    // none. Gives the bus's error message when the call failed, else an empty text.
    static QString handOver(const QStringList &urls);

public slots:
    // org.freedesktop.Application, as the desktop calls it.
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &actionName, const QVariantList &parameter,
                                     const QVariantMap &platformData);

signals:
    void reopenRequested();
    // File URLs as the caller gave them; other schemes are the receiver's to drop.
    void openRequested(const QStringList &urls);
    void actionRequested(const QString &name);

private:
    bool m_owned = false;
    std::future<Claim> m_claim;
};
