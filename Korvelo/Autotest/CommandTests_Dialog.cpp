/*
 * Drives the export window as a user would: opens it, applies a preset, changes the job, exports
 * under new names and meanwhile opens the ingest window on a card. DialogRun moves through its
 * stages by timers, with pauses before the pictures are taken, and ends with a wait for the
 * exported files. The model from showDialog carries the job between stages, while the number of
 * photos fixed in runExport decides both when the wait ends and whether the result is right.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ExportWindow/ExportDialogModel.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "KorveloCore/Export/ExportPreset.h"
#include "Platform/Settings/Defaults.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Opened together with the job's change, so the second picture is drawn with these sections set
// open.
const QStringList openSections{QStringLiteral("Image Sizing"), QStringLiteral("Output Sharpening"),
                               QStringLiteral("Metadata"), QStringLiteral("Watermarking")};

// Lives through the shared pointers in its callbacks, like any object that calls shared_from_this,
// and needs make_shared for that.
class DialogRun : public std::enable_shared_from_this<DialogRun>
{
public:
    DialogRun(Autotest &test, QString out, QString card)
        : m_test(test)
        , m_main(test.main)
        , m_out(std::move(out))
        , m_card(std::move(card))
        , m_exported(QDir(m_out).filePath(QStringLiteral("exported")))
    {
    }

    void start()
    {
        const QString key = ExportDialogModel::openSectionsKey;
        // Read before the window exists, so nothing stored during the test can be mistaken for the
        // user's own choice. A missing key leaves m_openSections empty, which later means removing
        // the key rather than writing a value.
        if (Defaults::standard().contains(key))
            m_openSections = Defaults::standard().value(key);
        CommandTests::open(m_test);
        QTimer::singleShot(2s, &m_test, [self = shared_from_this()] { self->showDialog(); });
    }

private:
    void showDialog()
    {
        if (m_test.isFinished())
            return;
        m_model = ExportCommand(m_main.commandNeighbours()).showExport(true);
        if (!m_model) {
            m_test.finding(QStringLiteral("no export dialog"));
            m_test.finish();
            return;
        }
        QTimer::singleShot(4s, &m_test, [self = shared_from_this()] { self->changeDialog(); });
    }

    void changeDialog()
    {
        if (m_test.isFinished())
            return;
        m_test.snapshotSheet(QDir(m_out).filePath(QStringLiteral("export-1.png")));
        const QList<ExportPreset> presets = ExportPreset::builtIn();
        // Takes the third preset; with fewer than three the job stays as the window opened it.
        if (presets.size() > 2)
            m_model->apply(presets.at(2));
        // Taken after the preset, so the watermark text is added to what the preset set. The model
        // sees the change only once the job is handed back.
        ExportJob job = m_model->job();
        job.watermark.text = QStringLiteral("© Lindenhof Studio");
        m_model->setJob(job);
        m_model->setOpen(QSet<QString>(openSections.begin(), openSections.end()));
        QTimer::singleShot(4s, &m_test, [self = shared_from_this()] { self->runExport(); });
    }

    void runExport()
    {
        if (m_test.isFinished())
            return;
        m_test.snapshotSheet(QDir(m_out).filePath(QStringLiteral("export-2.png")));
        Autotest::print(QStringLiteral("preview: ") + m_model->previewText());
        // This copy isn't handed back to the model; it serves the export below alone.
        ExportJob job = m_model->job();
        job.location = ExportJob::Location::Folder;
        job.folderPath = m_exported;
        job.after = ExportJob::After::Nothing;
        job.renameOn = true;
        // report() looks for the same "Test_" at the start of each name, so the two must change
        // together.
        job.rename = QStringLiteral("Test_{filenamebase}");
        // Closes the export window before the export starts, along with any other visible
        // window-modal dialog of the main window.
        for (QDialog *dialog : m_main.window()->findChildren<QDialog *>())
            if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
                dialog->reject();
        QList<int> ids = m_main.sheetTargets().opPhotos();
        // With nothing chosen, the export takes all the visible photos.
        if (ids.isEmpty() && m_main.library())
            ids = m_main.library()->visible();
        m_photos = ids.size();
        ExportCommand(m_main.commandNeighbours()).runExport(job, ids, m_main.sheetTargets().contexts(ids), std::nullopt);
        // Done before the wait, so a run that ends while waiting for exports has already put the
        // setting back.
        putBackOpenSections();
        m_ingest = std::make_unique<IngestWindow>(QStringList{m_card});
        m_ingest->show();
        m_ingest->lower();
        // Until every photo is exported, however long this machine takes.
        m_test.waitFor(
            QStringLiteral("the exports"), {6s, 500ms}, [this] { return exportedNames().size() >= m_photos; },
            [self = shared_from_this()] { self->report(); });
    }

    void putBackOpenSections()
    {
        if (m_openSections)
            Defaults::standard().setValue(ExportDialogModel::openSectionsKey, *m_openSections);
        else
            Defaults::standard().remove(ExportDialogModel::openSectionsKey);
        // Writes the setting out now instead of leaving it to a later moment.
        Defaults::standard().sync();
    }

    QStringList exportedNames() const
    {
        // Subfolders aren't counted, and a folder that doesn't exist yet gives an empty list, so
        // the wait simply goes on.
        return QDir(m_exported).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    void report()
    {
        const QString picture = QDir(m_out).filePath(QStringLiteral("ingest.png"));
        if (m_ingest->grab().toImage().save(picture, "PNG"))
            Autotest::print(QStringLiteral("saved ingest.png"));
        else
            m_test.finding(QStringLiteral("snapshot: couldn't write ") + picture);
        Autotest::print(QStringLiteral("ingest preview: ") + m_ingest->model().preview().value_or(QStringLiteral("none")));
        const QStringList names = exportedNames();
        const QString line = QStringLiteral("exported: ") + names.join(QStringLiteral(", "));
        // Each exported photo renamed by the job's template.
        const bool renamed = std::all_of(names.begin(), names.end(), [](const QString &name) { return name.startsWith(QLatin1String("Test_")); });
        // all_of is true for an empty list, so the count is what catches an export that wrote
        // nothing. The wait ends at m_photos or more, but here the number must match: with 12
        // photos, 13 files are a finding.
        if (renamed && names.size() == m_photos)
            Autotest::print(line);
        else
            m_test.finding(line + QStringLiteral("  WRONG"));
        m_test.finish();
    }

    Autotest &m_test;
    MainController &m_main;
    const QString m_out;
    const QString m_card;
    const QString m_exported;
    std::optional<QVariant> m_openSections;
    // Shared, so the job can still be read after the window showing it is closed.
    std::shared_ptr<ExportDialogModel> m_model;
    std::unique_ptr<IngestWindow> m_ingest;
    qsizetype m_photos = 0;
};

} // namespace

namespace CommandTests {

void dialogTest(Autotest &test, const QString &out, const QString &card)
{
    // The folder must exist before the first picture is saved into it.
    QDir().mkpath(out);
    std::make_shared<DialogRun>(test, out, card)->start();
}

} // namespace CommandTests
