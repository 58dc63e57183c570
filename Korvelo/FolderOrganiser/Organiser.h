#pragma once

#include "Korvelo/FolderOrganiser/Node.h"
#include "Korvelo/FolderOrganiser/Sample.h"
#include "Korvelo/FolderOrganiser/Setup.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "Platform/Settings/Defaults.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace FO {

// The one model behind an open organiser sheet: every screen reads and writes its
// properties, and each change is announced by the property's own signal. Main thread
// only. It holds the answers being designed, where each screen is, what the tree pane
// highlights, and the two ways the design leaves the sheet.
class Organiser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(int buildStep READ buildStep WRITE setBuildStep NOTIFY buildStepChanged)
    Q_PROPERTY(QString buildFrom READ buildFrom WRITE setBuildFrom NOTIFY buildFromChanged)
    Q_PROPERTY(std::optional<FO::Setup> fromGuide READ fromGuide WRITE setFromGuide NOTIFY fromGuideChanged)
    Q_PROPERTY(FO::Sample sample READ sample WRITE setSample NOTIFY sampleChanged)
    Q_PROPERTY(FO::Setup setup READ setup WRITE setSetup NOTIFY setupChanged)
    Q_PROPERTY(int question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(bool showBackup READ showBackup WRITE setShowBackup NOTIFY showBackupChanged)
    Q_PROPERTY(std::optional<QString> selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(std::optional<QString> renaming READ renaming WRITE setRenaming NOTIFY renamingChanged)
    Q_PROPERTY(QString startFrom READ startFrom WRITE setStartFrom NOTIFY startFromChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool rememberIt READ rememberIt WRITE setRememberIt NOTIFY rememberItChanged)
    Q_PROPERTY(QSet<QString> flash READ flash NOTIFY flashChanged)
    Q_PROPERTY(QString currentKey READ currentKey WRITE setCurrentKey NOTIFY currentKeyChanged)
    Q_PROPERTY(QString mainPlace READ mainPlace WRITE setMainPlace NOTIFY mainPlaceChanged)
    Q_PROPERTY(QString backupPlace READ backupPlace WRITE setBackupPlace NOTIFY backupPlaceChanged)

public:
    // The screen the sheet shows.
    enum class Mode { start, guide, edit, build };
    Q_ENUM(Mode)

    // How long folders that just appeared stay highlighted.
    static constexpr std::chrono::milliseconds flashTime{2400};

    // Starts from the last-time answers when there are some, else the recommended ones.
    explicit Organiser(Defaults &settings = Defaults::standard(), QObject *parent = nullptr);

    // "start", "Guide Me", "Edit Myself", "Build My Own".
    static QString rawValue(Mode mode);
    static std::optional<Mode> modeFromRaw(const QString &raw);

    // The path of every folder of the tree below `prefix`, "/A", "/A/B"...
    static QSet<QString> paths(const QList<Node> &nodes, const QString &prefix);

    // Replaces the answers with a named starting point (see Presets::startFrom), and
    // rewinds Guide Me and the selection.
    void start(const QString &from);
    // Notes the tree of the current answers: folders that weren't in the last one
    // flash for flashTime. The first call flashes nothing.
    void treeChanged();

    // Plain members the opener sets before the sheet shows.
    bool inProject = false;
    bool projectHasBackup = false;
    std::function<void(const FolderPlan &)> onUse;
    std::function<void()> onCancel;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    int buildStep() const { return m_buildStep; }
    void setBuildStep(int step);
    QString buildFrom() const { return m_buildFrom; }
    void setBuildFrom(const QString &from);
    std::optional<Setup> fromGuide() const { return m_fromGuide; }
    void setFromGuide(const std::optional<Setup> &setup);
    Sample sample() const { return m_sample; }
    void setSample(const Sample &sample);
    Setup setup() const { return m_setup; }
    void setSetup(const Setup &setup);
    int question() const { return m_question; }
    void setQuestion(int question);
    bool showBackup() const { return m_showBackup; }
    void setShowBackup(bool show);
    std::optional<QString> selected() const { return m_selected; }
    void setSelected(const std::optional<QString> &key);
    std::optional<QString> renaming() const { return m_renaming; }
    void setRenaming(const std::optional<QString> &key);
    QString startFrom() const { return m_startFrom; }
    void setStartFrom(const QString &name);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    bool rememberIt() const { return m_rememberIt; }
    void setRememberIt(bool remember);
    QSet<QString> flash() const { return m_flash; }
    QString currentKey() const { return m_currentKey; }
    void setCurrentKey(const QString &key);
    QString mainPlace() const { return m_mainPlace; }
    void setMainPlace(const QString &place);
    QString backupPlace() const { return m_backupPlace; }
    void setBackupPlace(const QString &place);

signals:
    void modeChanged();
    void buildStepChanged();
    void buildFromChanged();
    void fromGuideChanged();
    void sampleChanged();
    void setupChanged();
    void questionChanged();
    void showBackupChanged();
    void selectedChanged();
    void renamingChanged();
    void startFromChanged();
    void messageChanged();
    void rememberItChanged();
    void flashChanged();
    void currentKeyChanged();
    void mainPlaceChanged();
    void backupPlaceChanged();

private:
    // Stores a changed value and announces it; an equal value announces nothing.
    template <typename Value>
    void assign(Value &member, const Value &value, void (Organiser::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }
    void unflash(const QSet<QString> &paths);

    Defaults &m_settings;
    Mode m_mode = Mode::start;
    int m_buildStep = 0;
    QString m_buildFrom = QStringLiteral("Blank");
    std::optional<Setup> m_fromGuide;
    Sample m_sample;
    Setup m_setup;
    int m_question = 0;
    bool m_showBackup = false;
    std::optional<QString> m_selected;
    std::optional<QString> m_renaming;
    QString m_startFrom = QStringLiteral("Recommended");
    QString m_message = QStringLiteral("Nothing is made until you create the project.");
    bool m_rememberIt = true;
    QSet<QString> m_flash;
    QSet<QString> m_lastPaths;
    QString m_currentKey = QStringLiteral("kind");
    // Example places until the opener knows the real ones; the main one on the computer's
    // own disk, by the name the computer gives it.
    QString m_mainPlace;
    QString m_backupPlace = QStringLiteral("ExtrSSD8tb");
};

} // namespace FO
