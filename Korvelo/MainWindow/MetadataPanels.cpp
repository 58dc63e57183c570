#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/CodeReplacementsView.h"
#include "Korvelo/MetadataWindows/CustomSortsView.h"
#include "Korvelo/MetadataWindows/KeywordStore.h"
#include "Korvelo/MetadataWindows/KeywordsPanel.h"
#include "Korvelo/MetadataWindows/SequenceView.h"
#include "Korvelo/MetadataWindows/StructuredKeywordsPanel.h"
#include "Korvelo/MetadataWindows/UserVariablesView.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QGuiApplication>
#include <QPointer>

namespace {

const QString keywordsField = QStringLiteral("Keywords");
const QString hierarchyField = QStringLiteral("Hierarchical Keywords");

// A list field's text with each of `adding` appended unless a value equal to it, ignoring
// case, is there already.
QString merged(const QString &text, const QStringList &adding)
{
    QStringList values = IPTC::split(text);
    for (const QString &keyword : adding)
        if (!values.contains(keyword, Qt::CaseInsensitive))
            values.append(keyword);
    return values.join(QStringLiteral(", "));
}

} // namespace

void MainController::showCodeReplacements()
{
    showPanel(QStringLiteral("codes"), QStringLiteral("Code Replacements"), QSize(720, 360),
              [](std::function<void()> close) {
                  return new CodeReplacementsView(CodeReplacements::shared(), std::move(close), true);
              });
}

void MainController::showSequence()
{
    showPanel(QStringLiteral("seqn"), QStringLiteral("Set Sequence Variable"), QSize(460, 170),
              [](std::function<void()> close) {
                  return new SequenceView(SequenceNumber::current().text(), std::move(close));
              });
}

void MainController::showUserVariables()
{
    showPanel(QStringLiteral("user"), QStringLiteral("User/Client Variables"), QSize(720, 520),
              [](std::function<void()> close) {
                  return new UserVariablesView(Variables::userVariables(), std::move(close));
              });
}

void MainController::showKeywords()
{
    showKeywordPanel(QStringLiteral("keywords"), QStringLiteral("Keywords"), QSize(320, 520),
                     [] { return new KeywordsPanel(KeywordStore::shared()); });
}

void MainController::showStructuredKeywords()
{
    showKeywordPanel(QStringLiteral("structured"), QStringLiteral("Structured Keywords"), QSize(380, 560),
                     [] { return new StructuredKeywordsPanel(KeywordStore::shared()); });
}

void MainController::showKeywordPanel(const QString &key, const QString &title, QSize size,
                                      const std::function<QWidget *()> &makePanel)
{
    QPointer<MainController> self(this);
    KeywordStore::shared().add = [self](const QStringList &keywords, const std::optional<QString> &hierarchy) {
        if (self)
            self->addKeywords(keywords, hierarchy, std::nullopt);
    };
    showPanel(key, title, size, [&makePanel](std::function<void()>) { return makePanel(); });
    floatOverSheet(key);
}

void MainController::openCustomSorts()
{
    QPointer<MainController> self(this);
    showPanel(QStringLiteral("customSorts"), QStringLiteral("Custom Sorts"), QSize(640, 420),
              [self](std::function<void()> close) {
                  return new CustomSortsView(CustomSort::all(), std::move(close), [self](const QList<CustomSort> &sorts) {
                      if (self)
                          self->customSortsEdited(sorts);
                  });
              });
}

void MainController::floatOverSheet(const QString &key)
{
    HostedWindow *window = panels.value(key);
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags unmaps the window: it is shown again at once.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setWindowFlag(Qt::Tool, true);
    window->showWindow();
    // Out of the way while the user works in another application, back when they return.
    QPointer<HostedWindow> floating(window);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, window, [floating](Qt::ApplicationState state) {
        if (!floating)
            return;
        if (state == Qt::ApplicationActive && floating->property("hiddenWhileInactive").toBool()) {
            floating->setProperty("hiddenWhileInactive", false);
            floating->show();
        } else if (state != Qt::ApplicationActive && floating->isVisible()) {
            floating->setProperty("hiddenWhileInactive", true);
            floating->hide();
        }
    });
}

void MainController::addKeywords(const QStringList &keywords, const std::optional<QString> &hierarchy,
                                 const std::optional<QList<int>> &to)
{
    // The open Info window is being edited: the keywords join its form, which its own
    // save writes.
    if (InfoModel *info = to ? nullptr : shownInfoModel()) {
        info->setValue(keywordsField, merged(info->values().value(keywordsField), keywords));
        if (hierarchy)
            info->setValue(hierarchyField, merged(info->values().value(hierarchyField), {*hierarchy}));
        return;
    }
    const QList<int> photos = !m_library ? QList<int>{} : to ? *to : opPhotos();
    if (photos.isEmpty()) {
        showBanner(QStringLiteral("Select the photos to add keywords to."), false, false);
        return;
    }
    QHash<int, IPTC::Changes> changes;
    for (int photo : photos) {
        const IPTC::Values values = m_library->readMetadata(photo);
        IPTC::Changes change{{keywordsField, IPTC::Value(merged(values.value(keywordsField), keywords))}};
        if (hierarchy)
            change.insert(hierarchyField, IPTC::Value(merged(values.value(hierarchyField), {*hierarchy})));
        changes.insert(photo, change);
    }
    const QString banner = QStringLiteral("Added %1 to %2 photo%3")
                               .arg(keywords.join(QStringLiteral(", ")))
                               .arg(photos.size())
                               .arg(photos.size() == 1 ? "" : "s");
    m_library->writeMetadata(photos, [changes](int photo) { return changes.value(photo); }, bannerWhenWritten(banner));
}
