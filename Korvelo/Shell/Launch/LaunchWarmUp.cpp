#include "Korvelo/Shell/Launch/LaunchWarmUp.h"

#include "Platform/Text/TextOrder.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>

#include <fontconfig/fontconfig.h>

#include <utility>

namespace {

// A name no theme holds: looking it up reads the index of the theme and of every theme it
// inherits, as the first symbol a theme lacks would.
const char *const nowhereIcon = "korvelo-launch-warm-up";

} // namespace

LaunchWarmUp::LaunchWarmUp()
    : m_fonts([this] {
        // Qt's own later FcInit finds the configuration loaded; had it come first, fontconfig
        // keeps one of the two and drops the other.
        FcInit();
        TextOrder::loadRules();
        m_applicationMade.wait();
        // Asking for the families fills Qt's font database, which the first measured word
        // would wait for otherwise. A launch that ends before it had an application has
        // nothing to fill.
        if (qApp)
            (void)QFontDatabase::families();
        m_fontsLoaded.count_down();
        m_mayEnd.wait();
    })
{
}

LaunchWarmUp::~LaunchWarmUp()
{
    releaseFontThread();
    letThreadsEnd();
}

void LaunchWarmUp::letThreadsEnd()
{
    if (!std::exchange(m_endLet, true))
        m_mayEnd.count_down();
}

void LaunchWarmUp::releaseFontThread()
{
    if (!std::exchange(m_released, true))
        m_applicationMade.count_down();
}

void LaunchWarmUp::startWithApplication(std::function<void()> drawSymbols)
{
    releaseFontThread();
    // The engine reads the theme when asked for its sizes, not when made.
    m_iconTheme = std::jthread([this, drawSymbols = std::move(drawSymbols)] {
        (void)QIcon::fromTheme(QLatin1String(nowhereIcon)).availableSizes();
        if (drawSymbols)
            drawSymbols();
        m_themeRead.count_down();
        m_mayEnd.wait();
    });
}

void LaunchWarmUp::finish(const QList<QFont> &firstWindowFonts)
{
    releaseFontThread();
    m_fontsLoaded.wait();
    // Measuring a line and a word makes the face's engines, which the first widget's words
    // would wait for otherwise, after the icon theme.
    for (const QFont &font : QList<QFont>{QApplication::font()} + firstWindowFonts) {
        const QFontMetrics metrics(font);
        (void)metrics.height();
        (void)metrics.horizontalAdvance(QStringLiteral("Folders"));
    }
    if (m_iconTheme.joinable())
        m_themeRead.wait();
}
