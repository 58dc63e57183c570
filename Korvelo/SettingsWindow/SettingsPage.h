#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The pages of the settings window, in sidebar order. A page's title is its identity and
// the text remembered under "prefsPane".
enum class SettingsPage {
    mostUsed,
    general,
    files,
    contactSheet,
    launching,
    iptc,
    preview,
    caching,
    accessibility,
    shortcuts,
    social,
    email,
    korvelo,
    importPM,
};

namespace SettingsPages {

// The setting that remembers the page showing; other windows store a title there before
// they open the settings window at that page.
inline const QString paneKey = QStringLiteral("prefsPane");
// Posted with no sender when the way RAW+JPEG pairs are pictured changed (the Preview
// page's toggles, its reset); the main window loads its pictures again.
inline const QString pairJPEGChanged = QStringLiteral("KorveloPreviewPairJPEGChanged");

const QList<SettingsPage> &allCases();
QString title(SettingsPage page);
// The page whose title is exactly `text` (case counts), else none.
std::optional<SettingsPage> fromTitle(const QString &text);
// The page for a remembered value: the import page also under the titles earlier versions
// stored ("Import", "Import from Photo Mechanic"); anything else, of any type, gives General.
SettingsPage saved(const QVariant &stored);

// The symbol's name ("star.fill"), as BarSymbols knows it.
QString symbol(SettingsPage page);
QColor tileColour(SettingsPage page);
QString hint(SettingsPage page);
// The keys the page's reset removes; none for a page without a reset.
std::optional<QStringList> resetKeys(SettingsPage page);

} // namespace SettingsPages
