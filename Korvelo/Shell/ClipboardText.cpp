#include "Korvelo/Shell/ClipboardText.h"

#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

namespace ClipboardText {

namespace {

struct Copy
{
    QMutex lock;
    QString text;
};

Copy &copy()
{
    static Copy shared;
    return shared;
}

void refresh()
{
    const QString text = QGuiApplication::clipboard()->text();
    QMutexLocker locked(&copy().lock);
    copy().text = text;
}

} // namespace

void install()
{
    refresh();
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, qApp, &refresh);
    Variables::setClipboardProvider([] {
        QMutexLocker locked(&copy().lock);
        return copy().text;
    });
}

} // namespace ClipboardText
