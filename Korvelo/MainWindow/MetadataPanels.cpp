/*
 * Opens the sheet's small metadata panels and merges keywords into photos or into the open Info
 * window's form. Each panel is shown through m_panels with a factory that builds its view.
 * Keywords come back through two callbacks on the shared KeywordStore, `drop` set once in the
 * constructor and `add` set whenever a keyword panel is opened, and both end in addKeywords(). The
 * callbacks hold this object through a QPointer, because the store may still have them after it is
 * gone.
 */
#include "Korvelo/MainWindow/MetadataPanels.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/CustomSortsEditing.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/MetadataWindows/CodeReplacementsView.h"
#include "Korvelo/MetadataWindows/CustomSortsView.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordStore.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordsPanel.h"
#include "Korvelo/MetadataWindows/SequenceView.h"
#include "Korvelo/MetadataWindows/Keywords/StructuredKeywordsPanel.h"
#include "Korvelo/MetadataWindows/Templates/TemplateWindows.h"
#include "Korvelo/MetadataWindows/UserVariablesView.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QPointer>

namespace {

// These keys serve both the Info form's values and the photos' IPTC values, so the two paths of
// addKeywords() change the same fields.
const QString keywordsField = QStringLiteral("Keywords");
const QString hierarchyField = QStringLiteral("Hierarchical Keywords");

// A list field's text with each of `adding` appended unless a value equal to it, ignoring
// case, is there already.
QString merged(const QString &text, const QStringList &adding)
{
    // The check runs against the growing list, so repeats within `adding` are dropped too. With
    // Dog and cat held, adding dog, Bird and bird gives "Dog, cat, Bird": the spelling that came
    // first stays.
    QStringList values = IPTC::split(text);
    for (const QString &keyword : adding)
        if (!values.contains(keyword, Qt::CaseInsensitive))
            values.append(keyword);
    return values.join(QStringLiteral(", "));
}

} // namespace

// Only references are kept, so every neighbour must outlive this object, while the Neighbours
// struct itself may be a temporary.
MetadataPanels::MetadataPanels(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_gridPicks(neighbours.gridPicks)
    , m_pictures(neighbours.pictures)
    , m_targets(neighbours.targets)
    , m_selection(neighbours.selection)
    , m_panels(neighbours.panels)
    , m_messages(neighbours.messages)
    , m_batches(neighbours.batches)
    , m_customSorts(neighbours.customSorts)
{
    // Photos dropped on a keyword of either keyword panel get it; the panels may not be
    // open yet when a drop arrives through the store.
    QPointer<MetadataPanels> self(this);
    // Assigning replaces the handler the store had, so drops go to the MetadataPanels made last.
    KeywordStore::shared().drop = [self](const QStringList &keywords, const std::optional<QString> &hierarchy,
                                         const QStringList &paths) {
        // The paths are looked up in the sheet shown at the time of the drop. Passing a list, even
        // an empty one, keeps addKeywords() from turning to the Info form or the operation photos.
        if (self && self->m_sheet.library())
            self->addKeywords(keywords, hierarchy, self->m_sheet.library()->positionsOf(paths));
    };
}

MetadataPanels::~MetadataPanels()
{
    // The QPointer is null if the window was already destroyed, and deleting null does nothing.
    delete m_infoWindow;
}

void MetadataPanels::showCodeReplacements()
{
    m_panels.showPanel(QStringLiteral("codes"), QStringLiteral("Code Replacements"), QSize(720, 360),
                       [](std::function<void()> close) {
                           return new CodeReplacementsView(CodeReplacements::shared(), std::move(close), true);
                       });
}

void MetadataPanels::showSequence()
{
    m_panels.showPanel(QStringLiteral("seqn"), QStringLiteral("Set Sequence Variable"), QSize(460, 170),
                       [](std::function<void()> close) {
                           // Read inside the factory, so the view starts from the number as it
                           // stands when it is made.
                           return new SequenceView(SequenceNumber::current().text(), std::move(close));
                       });
}

void MetadataPanels::showUserVariables()
{
    m_panels.showPanel(QStringLiteral("user"), QStringLiteral("User/Client Variables"), QSize(720, 520),
                       [](std::function<void()> close) {
                           return new UserVariablesView(Variables::userVariables(), std::move(close));
                       });
}

void MetadataPanels::showKeywords()
{
    showKeywordPanel(QStringLiteral("keywords"), QStringLiteral("Keywords"), QSize(320, 520),
                     [] { return new KeywordsPanel(KeywordStore::shared()); });
}

void MetadataPanels::showStructuredKeywords()
{
    showKeywordPanel(QStringLiteral("structured"), QStringLiteral("Structured Keywords"), QSize(380, 560),
                     [] { return new StructuredKeywordsPanel(KeywordStore::shared()); });
}

void MetadataPanels::showKeywordPanel(const QString &key, const QString &title, QSize size,
                                      const std::function<QWidget *()> &makePanel)
{
    QPointer<MetadataPanels> self(this);
    // No positions are passed, so addKeywords() picks the target at the moment of the click: the
    // Info form if that window is on screen, else the operation photos.
    KeywordStore::shared().add = [self](const QStringList &keywords, const std::optional<QString> &hierarchy) {
        if (self)
            self->addKeywords(keywords, hierarchy, std::nullopt);
    };
    // The factory holds `makePanel` by reference, so it may run only during this call and must not
    // be kept. The close action is ignored, since neither keyword panel takes one.
    m_panels.showPanel(key, title, size, [&makePanel](std::function<void()>) { return makePanel(); });
    m_panels.floatOverSheet(key);
}

void MetadataPanels::openCustomSorts()
{
    QPointer<MetadataPanels> self(this);
    m_panels.showPanel(QStringLiteral("customSorts"), QStringLiteral("Custom Sorts"), QSize(640, 420),
                       [self](std::function<void()> close) {
                           // The view may outlast this object, so its save action checks `self`
                           // before handing the edited sorts on.
                           return new CustomSortsView(CustomSort::all(), std::move(close),
                                                      [self](const QList<CustomSort> &sorts) {
                                                          if (self)
                                                              self->m_customSorts.customSortsEdited(sorts);
                                                      });
                       });
}

void MetadataPanels::addKeywords(const QStringList &keywords, const std::optional<QString> &hierarchy,
                                 const std::optional<QList<int>> &to)
{
    // The open Info window is being edited: the keywords join its form, which its own
    // save writes.
    if (InfoModel *info = to ? nullptr : shownInfoModel()) {
        info->setValue(keywordsField, merged(info->values().value(keywordsField), keywords));
        // The hierarchy joins its field as one value, however many keywords came with it; without
        // one the field is left untouched.
        if (hierarchy)
            info->setValue(hierarchyField, merged(info->values().value(hierarchyField), {*hierarchy}));
        return;
    }
    // Without a sheet the list is empty, so the return below also guards the later uses of
    // library(). An empty `to` ends there as well, without falling back to the operation photos.
    const QList<int> photos = !m_sheet.library() ? QList<int>{} : to ? *to : m_targets.opPhotos();
    if (photos.isEmpty()) {
        m_messages.showBanner(QStringLiteral("Select the photos to add keywords to."), false, false);
        return;
    }
    // Each photo needs a change of its own, because it carries the full merged list and not just
    // the new keywords: adding Bird to photos holding cat and dog gives "cat, Bird" and "dog,
    // Bird".
    QHash<int, IPTC::Changes> changes;
    for (int photo : photos) {
        const IPTC::Values values = m_sheet.library()->readMetadata(photo);
        IPTC::Changes change{{keywordsField, IPTC::Value(merged(values.value(keywordsField), keywords))}};
        if (hierarchy)
            change.insert(hierarchyField, IPTC::Value(merged(values.value(hierarchyField), {*hierarchy})));
        changes.insert(photo, change);
    }
    // The count is of the photos addressed, including those that already held the keywords. Cat
    // and dog on one photo read "Added cat, dog to 1 photo".
    const QString banner = QStringLiteral("Added %1 to %2 photo%3")
                               .arg(keywords.join(QStringLiteral(", ")))
                               .arg(photos.size())
                               .arg(photos.size() == 1 ? "" : "s");
    // The lambda owns a copy of the changes, so it stays valid even if it is called after this
    // method has returned.
    m_sheet.library()->writeMetadata(photos, [changes](int photo) { return changes.value(photo); },
                                     m_messages.bannerWhenWritten(banner));
}
