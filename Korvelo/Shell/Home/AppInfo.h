#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The program's own addresses and documents, used by the welcome window, the Help menu
// and the About box. Each opens in the desktop's application for it (DesktopApps::open),
// which gives the sentence to show when nothing opens it.
namespace AppInfo {

// The web site, a fixed secure address.
QUrl site();
// The site's bare domain name, shown on its link.
QString siteDomain();
// Where the user writes for help.
QString supportAddress();

// The event guide shipped among the program's resources ("Korvelo-Event-Guide.pdf"),
// none when it is missing.
std::optional<QUrl> guide();
// Opens the guide, or the web site when there is no guide; the sentence to show when
// nothing opens it.
std::optional<QString> openGuide();

// A new message to the support address, its subject "Korvelo " and `version`; none when
// the address is no valid URL.
std::optional<QUrl> supportMessage(const QString &version);
// Opens that message, with the program's version, in the user's mail program; the
// sentence to show when no mail program opens it.
std::optional<QString> writeToUs();

} // namespace AppInfo
