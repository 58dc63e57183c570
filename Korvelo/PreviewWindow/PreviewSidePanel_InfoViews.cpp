#include "Korvelo/PreviewWindow/PreviewSidePanel.h"

#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "Platform/Settings/Defaults.h"

#include <QComboBox>

namespace {

const QString standardTitle = QStringLiteral("Standard");
const QString customViewTitle = QStringLiteral("Custom");
const QString settingsTitle = QStringLiteral("Make Views in Settings\u2026");
const QString infoTextKey = QStringLiteral("infoText");
const QString infoViewNameKey = QStringLiteral("infoViewName");
constexpr Snapshots::Kind kind = Snapshots::Kind::InfoText;

QString activeTemplate()
{
    return Defaults::standard().stringValue(infoTextKey).value_or(QString());
}

// The first of "My Info", "My Info 2", "My Info 3", … that no saved view has.
QString freeName(const QStringList &taken)
{
    const QString base = QStringLiteral("My Info");
    QString name = base;
    for (int number = 2; taken.contains(name); ++number)
        name = base + QLatin1Char(' ') + QString::number(number);
    return name;
}

} // namespace

void PreviewSidePanel::reloadInfoViews()
{
    m_infoView->clear();
    m_infoView->addItem(standardTitle);
    const QStringList names = Snapshots::names(kind);
    m_infoView->addItems(names);
    const std::optional<QString> viewName = Defaults::standard().stringValue(infoViewNameKey);
    if (viewName && names.contains(*viewName)) {
        m_infoView->setCurrentIndex(m_infoView->findText(*viewName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (!activeTemplate().isEmpty()) {
        m_infoView->addItem(customViewTitle);
        m_infoView->setCurrentIndex(m_infoView->count() - 1);
    } else {
        m_infoView->setCurrentIndex(0);
    }
    m_infoView->insertSeparator(m_infoView->count());
    m_infoView->addItem(settingsTitle);
}

void PreviewSidePanel::saveUnsavedTemplate()
{
    const QString current = activeTemplate();
    if (current.isEmpty())
        return;
    const QStringList names = Snapshots::names(kind);
    for (const QString &name : names)
        if (Snapshots::loadText(name, kind) == current)
            return;
    Snapshots::save(current, freeName(names), kind);
}

void PreviewSidePanel::infoViewChosen(const QString &title)
{
    if (title.isEmpty())
        return;
    // A template typed in the settings and never saved would be lost by switching away.
    if (title != customViewTitle)
        saveUnsavedTemplate();
    if (title == settingsTitle) {
        if (onOpenSettings)
            onOpenSettings();
        reloadInfoViews();
        return;
    }
    if (title == customViewTitle)
        return;
    Defaults &settings = Defaults::standard();
    if (title == standardTitle) {
        settings.setValue(infoTextKey, QString());
        settings.remove(infoViewNameKey);
    } else {
        const std::optional<QString> text = Snapshots::loadText(title, kind);
        if (!text)
            return;
        settings.setValue(infoTextKey, *text);
        settings.setValue(infoViewNameKey, title);
    }
    reloadInfoViews();
    if (onInfoViewChanged)
        onInfoViewChanged();
}
