#include "Korvelo/Shell/LaunchWarmUp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>

#include <fontconfig/fontconfig.h>

namespace {

// A name no theme holds: looking it up reads the index of the theme and of every theme it
// inherits, as the first symbol a theme lacks would.
const char *const nowhereIcon = "korvelo-launch-warm-up";

} // namespace

LaunchWarmUp::LaunchWarmUp()
    // Qt's own later FcInit finds the configuration loaded; had it come first, fontconfig
    // keeps one of the two and drops the other.
    : m_fontConfiguration([] { FcInit(); })
{
}

void LaunchWarmUp::startIconTheme()
{
    // The engine reads the theme when asked for its sizes, not when made.
    m_iconTheme = std::jthread([] { (void)QIcon::fromTheme(QLatin1String(nowhereIcon)).availableSizes(); });
}

void LaunchWarmUp::finish()
{
    m_fontConfiguration.join();
    // Measuring the application font loads Qt's font database and makes the font's face
    // and engine, which the first widget's words would wait for otherwise.
    (void)QFontMetrics(QApplication::font()).height();
    if (m_iconTheme.joinable())
        m_iconTheme.join();
}
