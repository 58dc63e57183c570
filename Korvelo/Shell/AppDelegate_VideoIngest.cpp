#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/IngestWindow/Video/VideoIngestWindow.h"
#include "Korvelo/Shell/SelfTests/VideoIngestSelfTest.h"
#include "Korvelo/Shell/VideoProjectSelfTest.h"

#include <QFileInfo>

#include <cstdio>

namespace {

void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A run that never reads its cards (a folder that isn't there) ends, naming them.
constexpr std::chrono::seconds videoIngestReadLimit(60);

} // namespace

void AppDelegate::showVideoIngest(const QStringList &cards)
{
    if (!m_videoIngest) {
        m_videoIngest = VideoIngestWindow::make(cards, [this] {
            if (apartWindows.cameraClock)
                apartWindows.cameraClock();
        });
    } else {
        for (const QString &card : cards)
            m_videoIngest->findChild<VideoIngestWindow *>()->model().add(card, false);
    }
    m_videoIngest->showWindow();
}

void AppDelegate::wireVideoIngest()
{
    // One window and model for the process: closing keeps every card and result.
    apartWindows.videoIngest = [this] { showVideoIngest({}); };
    selfTests.videoProject = [this](const SelfTestDispatch::Request &request) {
        const VideoProjectSelfTest::Outcome outcome = VideoProjectSelfTest::run(request.path(0), qEnvironmentVariable("KV_SHOTS"));
        for (const QString &line : outcome.lines)
            printLine(line);
        SelfTestDispatch::quitWith(*this, outcome.status);
    };
    selfTests.videoIngest = [this](const SelfTestDispatch::Request &request) {
        QStringList cards;
        for (const QString &card : request.tail)
            cards.append(QFileInfo(card).absoluteFilePath());
        auto *test = new VideoIngestSelfTest(request.path(0), cards, videoIngestReadLimit, this);
        test->shots = qEnvironmentVariable("KV_SHOTS");
        test->projectShot = qEnvironmentVariableIsSet("KV_PROJECT_SHOT");
        test->print = printLine;
        test->quit = [this](int status) { SelfTestDispatch::quitWith(*this, status); };
        test->start();
    };
}
