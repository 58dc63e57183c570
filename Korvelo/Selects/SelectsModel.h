#pragma once

#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/SelectsOverview.h"
#include "KorveloCore/Selects/SelectsRule.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The state behind the Copy to Selects sheet: which photos of the sheet are picks under the
// chosen rule, the live-request photos that aren't, where the picks land, which picks come
// from one burst, and what goes to Lightroom. The rule and the Lightroom choices are
// remembered in the settings as they change. It copies nothing.
//
// The plan reads the Selects folders (and hashes copies found there, from the medium), so
// it is made once per change of the picks, on a worker, and kept: the window opens at
// once, shows it when it is ready and reads it at every redraw.
//
// Thread: main thread only; the burst check without the sheet's stacks runs on a worker
// and publishes only while it is the latest.
class SelectsModel : public QObject
{
    Q_OBJECT

public:
    using Which = SelectsRule::Which;

    // `sent`: the standardised paths of the photos out as live requests.
    SelectsModel(QList<Photo> photos, QSet<int> selected, std::optional<Project> project, const QSet<QString> &sent,
                 QObject *parent = nullptr);

    const QList<Photo> photos;
    const QSet<int> selected;
    const std::optional<Project> project;
    // The indices of the photos out as live requests.
    const QSet<int> liveSent;

    Which which() const { return m_rule.which; }
    void setWhich(Which which);
    int minStars() const { return m_rule.minStars; }
    void setMinStars(int stars);
    int colorClass() const { return m_rule.colorClass; }
    void setColorClass(int colorClass);
    bool includeLive() const { return m_includeLive; }
    void setIncludeLive(bool on);

    // Groups of picks from one burst, each of two or more; answers the latest check once
    // similarChecked().
    const QList<QList<int>> &similar() const { return m_similar; }
    bool similarChecked() const { return m_similarChecked; }

    bool toLightroom() const { return m_toLightroom; }
    void setToLightroom(bool on);
    // The catalogue (an .lrcat file) that receives the batch; none: the project's linked one.
    const std::optional<QString> &catalog() const { return m_catalog; }
    void setCatalog(std::optional<QString> catalog);
    // Empty: no develop preset.
    const QString &preset() const { return m_preset; }
    void setPreset(const QString &preset);
    // What the plug-in last reported.
    const LightroomLink::Settings &lr() const { return m_lr; }
    void setLr(LightroomLink::Settings lr);

    // Asks for a catalogue file, starting in the folder of the current one; none when
    // cancelled. The window sets it to its file dialog; tests answer themselves.
    std::function<std::optional<QString>(const std::optional<QString> &current)> askForCatalog;
    void chooseCatalog();

    // The picks, ascending; with the live-request photos unless told otherwise or while
    // includeLive() is off.
    QList<int> pickedIndices(std::optional<bool> includingLive = std::nullopt) const;
    QList<Photo> picked() const;
    QList<int> liveNotPicked() const;
    // The rule as a test of one photo, none for "Selected".
    std::optional<SelectsRule::PickTest> pickRule() const { return m_rule.test(); }
    // The plan, the destinations and the collections of the current picks; made here and
    // now when the worker's isn't in yet.
    const SelectsOverview &overview() const;
    // Whether overview() answers without waiting.
    bool planReady() const { return m_overview.has_value(); }
    SelectsOverview::CatalogState catalogState(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    QString backupLine() const;

    // What the burst check needs of the sheet: its stacks once ready, the folder of its
    // fingerprint cache, and one capture time per photo.
    struct SimilarCheck
    {
        std::optional<QList<QList<int>>> stacks;
        QString cacheFolder;
        QList<std::optional<QDateTime>> dates;
    };
    void checkSimilar(SimilarCheck check);

    static inline const QString whichKey = QStringLiteral("selectsWhich");
    static inline const QString starsKey = QStringLiteral("selectsStars");
    static inline const QString classKey = QStringLiteral("selectsClass");
    static inline const QString lightroomKey = QStringLiteral("selectsToLightroom");
    static inline const QString presetKey = QStringLiteral("selectsPreset");

signals:
    // Any published value changed.
    void changed();

private:
    void picksChanged();
    // Stores the rule and checks the new picks for bursts again.
    void remember();
    void defaultCatalog();
    void publishSimilar(int run, QList<QList<int>> groups);
    // Makes the plan of the current picks on a worker; only the latest is kept.
    void planBehind();

    SelectsRule m_rule;
    bool m_includeLive = true;
    QList<QList<int>> m_similar;
    bool m_similarChecked = false;
    bool m_toLightroom = true;
    std::optional<QString> m_catalog;
    QString m_preset;
    LightroomLink::Settings m_lr;
    std::optional<SimilarCheck> m_lastCheck;
    int m_checkRun = 0;
    mutable std::optional<SelectsOverview> m_overview;
    int m_planRun = 0;
    // Copied now, so a later change of the installed engine never reaches a running check.
    const LibraryServices m_services = LibraryServices::current();
};
