#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/Shell/AppDelegate.h"
#include "Korvelo/Shell/ApplicationBus.h"
#include "Korvelo/Shell/CopiesAtQuit.h"
#include "Korvelo/Shell/Launch/DeferredQuit.h"
#include "Korvelo/Shell/SelfTests/FaceProbe.h"
#include "Korvelo/Shell/Launch/FirstFrame.h"
#include "Korvelo/Shell/Launch/LaunchPngPlugin.h"
#include "Korvelo/Shell/Launch/LaunchArguments.h"
#include "Korvelo/Shell/Launch/LaunchWarmUp.h"
#include "Korvelo/Shell/Updates/ProgramVersion.h"
#include "Platform/Process/BlasThreads.h"
#include "Platform/Process/CodePagesAhead.h"
#include "Platform/Process/TerminationSignals.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

#include <unistd.h>

namespace {

QStringList commandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Another copy runs in this desktop session: it opens what this launch was given, or
// comes forward.
int handOver(const QStringList &arguments)
{
    const QString error = ApplicationBus::handOver(LaunchArguments::openRequest(arguments));
    if (error.isEmpty())
        return 0;
    std::fprintf(stderr, "Korvelo is already running but didn't answer: %s\n", qPrintable(error));
    return 1;
}

} // namespace

// The allocator's settings (jemalloc reads them from this symbol of the program): its memory
// in transparent huge pages. A launch alone touches about a thousand small pages of new
// memory, and on a virtual machine each first touch of a page costs some 10 µs.
extern "C" {
extern const char *const malloc_conf;
const char *const malloc_conf = "thp:always";
}

int main(int argc, char **argv)
{
    BlasThreads::stopUntilNeeded();
    // The version and the face check need no application object: no window system, no
    // settings.
    if (LaunchArguments::asksVersion(commandLine(argc, argv))) {
        std::printf("Korvelo %s\n", qPrintable(ProgramVersion::text()));
        return 0;
    }
    if (const std::optional<QString> image = LaunchArguments::faceCheckPath(commandLine(argc, argv)))
        return FaceProbe::run(*image, FaceProbe::standardEngine());

    CodePagesAhead::start();
    LaunchWarmUp warmUp;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelo"));
    QApplication::setOrganizationName(QStringLiteral("Korvelo"));
    // The update check and the support mail compare and quote it.
    QApplication::setApplicationVersion(ProgramVersion::text());
    QGuiApplication::setDesktopFileName(ApplicationBus::id());
    const QStringList arguments = QCoreApplication::arguments();
    // Before the first widget is made, which polishes itself in the style it finds.
    DarkAppearance::apply(app);
    // Before the first window is built: its icons are PNGs. And before the icon theme is
    // read on another thread, which must not see Qt's list of plug-ins change.
    LaunchPngPlugin::install();
    warmUp.startWithApplication(MainController::drawFirstWindowSymbols);

    // Before the id is owned: from then on the session may end this copy, and a signal
    // must wait in the pipe for the event loop rather than kill the process mid-launch.
    TerminationSignals termination;
    ApplicationBus bus;
    bus.startClaim();
    warmUp.finish(MainController::firstWindowFonts());
    // Built while the bus answers the claim. A copy that finds another running drops it
    // unshown: building it reads settings and writes nothing.
    AppDelegate delegate(arguments);
    if (bus.claimed() == ApplicationBus::Claim::elsewhere)
        return handOver(arguments);

    // The program keeps running without windows: backups go on, the launcher reopens it.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&bus, &ApplicationBus::reopenRequested, &delegate, &AppDelegate::reopen);
    QObject::connect(&bus, &ApplicationBus::openRequested, &delegate, &AppDelegate::openURLs);
    QObject::connect(&bus, &ApplicationBus::actionRequested, &delegate, &AppDelegate::performAction);

    // However the quit comes (the quit command, logout, a signal), the session is saved
    // and queued metadata writes land before the process ends.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::willQuit);
    DeferredQuit quit;
    QObject::connect(&termination, &TerminationSignals::received, &quit, &DeferredQuit::request);

    if (LaunchArguments::namesFiles(arguments))
        delegate.openURLs(LaunchArguments::openRequest(arguments));
    delegate.willFinishLaunching();
    delegate.didFinishLaunching();
    FirstFrame::then(delegate.main().window(), [&warmUp] { warmUp.letThreadsEnd(); });
    quit.mainLoopStarting();
    const int status = app.exec();
    // The session and the queued writes have landed (willQuit). A copy that cannot end
    // is stuck in a drive that stopped answering: what it wrote stays under its temporary
    // name and is redone next time, and leaving at once spares it the exit handlers.
    if (!CopiesAtQuit::end()) {
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
