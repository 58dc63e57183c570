#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QStackedWidget;
class SpaceSaverDropZone;
class SpaceSaverView;

// The content of Space Saver's drop window: a drop zone for folders and photos (or the
// items chosen through its link), which turns into the Space Saver window for exactly
// those JPEGs and, once its summary is done with ("Drop More"), back into the zone for
// the next batch. Below the zone, how the last run was set up and whether dropped folders
// are searched with their subfolders ("spaceSaverDeep").
//
// Main thread only.
class SpaceSaverDropper : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;
    using ChooseItems = std::function<std::optional<QList<QUrl>>(QWidget *parent)>;

    // Items posted under "urls" (file URLs) are taken as if dropped, while the zone shows.
    static inline const QString testDrop = QStringLiteral("SpaceSaverDropperTestDrop");
    static inline const QString deepKey = QStringLiteral("spaceSaverDeep");

    // `changedOriginals` runs when a run has rewritten photos in place.
    explicit SpaceSaverDropper(Action changedOriginals, QWidget *parent = nullptr);

    // Turns dropped or chosen items into a batch: folders searched for their JPEGs, each
    // JPEG once, in the file manager's order. None found: the zone says so.
    void take(const QList<QUrl> &urls);
    // "Folders or JPEGs to make smaller", then take() on what was chosen.
    void choose();
    // How the last run was set up: "Max 15 MB", or "Auto".
    static QString lastChip();

    // The Space Saver window of the batch shown; none while the zone is.
    SpaceSaverView *view() const { return m_view; }
    // A folder and file dialog unless replaced (tests).
    ChooseItems chooseItems;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *zonePage();
    void showZone();

    Action m_changedOriginals;
    QStackedWidget *m_pages;
    SpaceSaverDropZone *m_zone = nullptr;
    QLabel *m_chip = nullptr;
    QCheckBox *m_deep = nullptr;
    SpaceSaverView *m_view = nullptr;
};
