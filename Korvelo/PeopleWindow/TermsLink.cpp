/*
 * A click opens the terms page through QDesktopServices; the tooltip shows the same address, so
 * the target can be read before clicking.
 */
#include "Korvelo/PeopleWindow/TermsLink.h"

#include <QDesktopServices>

const QUrl TermsLink::address(QStringLiteral("https://korvelo.app/terms/#people"));

TermsLink::TermsLink(QWidget *parent)
    : QPushButton(QStringLiteral("Terms: People and face recognition"), parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text());
    setToolTip(address.toString());
    connect(this, &QPushButton::clicked, this, &TermsLink::open);
}

void TermsLink::open()
{
    QDesktopServices::openUrl(address);
}
