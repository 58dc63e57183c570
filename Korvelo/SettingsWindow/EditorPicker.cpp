/*
 * Offers the desktop apps that can edit photos and keeps the chosen one as the path of its desktop
 * entry. The list and the Choose… button only store that path; the settings' change signal then
 * makes fill() rebuild the list from apps() and select what preferred() returns. An empty path
 * stands for leaving the choice to the file manager.
 */
#include "Korvelo/SettingsWindow/EditorPicker.h"

#include "Platform/Settings/Defaults.h"

#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// JPEG and the camera RAW types shared-mime-info names; "image/x-dcraw" covers the rest.
const QStringList editedTypes = {
    QStringLiteral("image/jpeg"),         QStringLiteral("image/x-dcraw"),      QStringLiteral("image/x-adobe-dng"),
    QStringLiteral("image/x-canon-cr2"),  QStringLiteral("image/x-canon-cr3"),  QStringLiteral("image/x-canon-crw"),
    QStringLiteral("image/x-nikon-nef"),  QStringLiteral("image/x-nikon-nrw"),  QStringLiteral("image/x-sony-arw"),
    QStringLiteral("image/x-fuji-raf"),   QStringLiteral("image/x-panasonic-rw2"), QStringLiteral("image/x-olympus-orf"),
    QStringLiteral("image/x-pentax-pef"),
};

// The program's own desktop entry: never an editor to hand photos to.
const QString ownEntry = QStringLiteral("org.korvelo.Korvelo");

// An entry that can't be read still gets a row, named after its file: "Foo.desktop" loses its last
// 8 characters and shows as "Foo". A name without that ending is left whole.
DesktopApps::App storedApp(const QString &path)
{
    if (const std::optional<DesktopApps::App> app = DesktopApps::fromEntry(path))
        return *app;
    QString name = QFileInfo(path).fileName();
    name.chop(name.endsWith(QLatin1String(".desktop")) ? 8 : 0);
    return {path, name, {}};
}

QString storedPath()
{
    return Defaults::standard().stringValue(EditorPicker::key).value_or(QString());
}

} // namespace

EditorPicker::EditorPicker(QWidget *parent)
    : QWidget(parent)
    , m_list(new QComboBox)
    , m_choose(new QPushButton(tr("Choose…")))
{
    askForApp = [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Choose the app to edit photos in"),
                                                          QStringLiteral("/usr/share/applications"),
                                                          tr("Applications (*.desktop)"));
        // A cancelled dialog gives an empty path. It is turned into no value, so choose() leaves
        // the setting alone instead of storing an empty path, which would drop the chosen editor.
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    m_list->setAccessibleName(tr("Edit photos in"));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_choose->setAccessibleName(m_choose->text());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("Edit photos in")));
    row->addWidget(m_list);
    row->addWidget(m_choose);
    row->addStretch();
    // `activated` comes only from the user's choice, so fill() selecting a row stores nothing.
    connect(m_list, &QComboBox::activated, this,
            [this](int index) { Defaults::standard().setValue(key, m_list->itemData(index).toString()); });
    connect(m_choose, &QPushButton::clicked, this, &EditorPicker::choose);
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &changed) {
        if (changed == key)
            fill();
    });
    fill();
}

std::optional<QString> EditorPicker::preferred()
{
    const QString path = storedPath();
    // A stored app whose entry file is gone counts as none, but the setting is not cleared, so the
    // app is preferred again if the file returns.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

QList<DesktopApps::App> EditorPicker::apps()
{
    QList<DesktopApps::App> others = DesktopApps::forTypes(editedTypes);
    QCollator byName;
    byName.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort leaves apps of equal name in the order forTypes() gave them, which decides
    // the one kept below.
    std::stable_sort(others.begin(), others.end(),
                     [&byName](const DesktopApps::App &a, const DesktopApps::App &b) { return byName(a.name, b.name); });
    QList<DesktopApps::App> candidates;
    // The stored app goes first, ahead of the sorted ones, so it is the one kept when another app
    // has the same path or name.
    if (const QString stored = storedPath(); !stored.isEmpty())
        candidates.append(storedApp(stored));
    candidates.append(others);

    QList<DesktopApps::App> kept;
    QSet<QString> paths;
    QSet<QString> names;
    for (const DesktopApps::App &app : candidates) {
        // Cleaning only tidies the spelling, such as a doubled slash, so two spellings of one path
        // count once; links are not resolved. Names are compared exactly, case included, and a
        // second app of the same name is dropped even if its path differs.
        const QString path = QDir::cleanPath(app.entry);
        if (paths.contains(path) || path.contains(ownEntry) || names.contains(app.name))
            continue;
        paths.insert(path);
        names.insert(app.name);
        kept.append(app);
    }
    return kept;
}

void EditorPicker::fill()
{
    // Clearing and refilling moves the current row several times; listeners to the list's signals
    // hear none of it.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const DesktopApps::App &app : apps())
        m_list->addItem(app.name, app.entry);
    const std::optional<QString> editor = preferred();
    // This row is there only while no usable editor is stored. If the stored entry's file is
    // missing, that app may still be listed, but this row is the one selected.
    if (!editor)
        m_list->addItem(tr("The File Manager's choice for each file"), QString());
    m_list->setCurrentIndex(m_list->findData(editor.value_or(QString())));
}

void EditorPicker::choose()
{
    // The list is not touched here; it follows through the change signal.
    if (const std::optional<QString> path = askForApp())
        Defaults::standard().setValue(key, *path);
}
