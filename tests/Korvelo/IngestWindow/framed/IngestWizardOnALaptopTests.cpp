// The ingest wizard on a laptop's 1366 x 768 screen (and again on a desktop's), framed by a window manager with a
// title bar beside a panel: a day's cards with long names, many cameras nobody has named
// yet, and the verdicts after a copy. Every step keeps the room its contents need, every
// text is shown whole (or cut in the middle with "…" where it is a name), and every note
// is readable on the surface it lies on, in a dark palette and a light one.
#include "Korvelo/IngestWindow/IngestWindow.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Drives/DriveCard.h"
#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "Korvelo/IngestWindow/Wizard/StepCard.h"
#include "Korvelo/IngestWindow/Wizard/WizardCardRow.h"
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/WindowFit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <cmath>

namespace {

const QString ownerQuestion = QStringLiteral("Whose camera is ");

// The contrast ratio of two opaque colours, as the accessibility guidelines define it.
double contrast(const QColor &one, const QColor &other)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double a = luminance(one) + 0.05, b = luminance(other) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

// The colour most of `area`'s pixels have: what the words of a label there lie on.
QColor commonest(const QImage &picture, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000];
    QRgb most = 0;
    int highest = -1;
    for (auto each = counts.cbegin(); each != counts.cend(); ++each)
        if (each.value() > highest)
            most = each.key(), highest = each.value();
    return QColor::fromRgb(most);
}

// A label's words as they are painted: its text colour laid over what lies under them.
QColor wordsOver(const QLabel &label, const QColor &under)
{
    const QColor words = label.palette().color(label.foregroundRole());
    const auto mix = [&](float top, float below) { return below + (top - below) * words.alphaF(); };
    return QColor::fromRgbF(mix(words.redF(), under.redF()), mix(words.greenF(), under.greenF()),
                            mix(words.blueF(), under.blueF()));
}

class IngestWizardOnALaptop : public IngestModelFixture
{
protected:
    void SetUp() override
    {
        IngestModelFixture::SetUp();
        ASSERT_TRUE(m_root.isValid());
        IngestModel::ignoreVolumes = true;
        Defaults::standard().remove(IngestWindow::frameKey);
        m_base = QDir(m_root.path()).canonicalPath();
        // The program's own style, which keeps room for a menu button's arrow.
        DarkAppearance::apply(*qApp);
        m_palette = QGuiApplication::palette();
    }

    void TearDown() override
    {
        QApplication::setPalette(m_palette);
        IngestModel::ignoreVolumes = false;
        Defaults::standard().remove(IngestWindow::frameKey);
        IngestModelFixture::TearDown();
    }

    // A wedding's second-shooter card of photos from `models`, one camera each, in a
    // project whose folder and backup have the long names a wedding's jobs get.
    void openWizard(const QStringList &models)
    {
        m_card = m_base + QStringLiteral("/Cards/SmithLee_Ceremony_SecondShooter_Card07");
        const QString folder = m_card + QStringLiteral("/DCIM/100MIXED");
        QDir().mkpath(folder);
        for (qsizetype shot = 0; shot < models.size(); ++shot) {
            Fixtures::JpegFields fields;
            fields.dateTimeOriginal = QStringLiteral("2025:06:14 10:%1:00").arg(shot % 60, 2, 10, QLatin1Char('0'));
            fields.model = models[shot];
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(shot + 1, 4, 10, QLatin1Char('0')), fields);
        }
        Project project;
        project.name = QStringLiteral("Smith Lee Wedding");
        project.firstDay = QDateTime(QDate(2025, 6, 14), QTime(0, 0), Qt::LocalTime);
        project.days = 1;
        project.folder = m_base + QStringLiteral("/Work SSD/Weddings 2025/SmithLeeWedding_14-Jun-2025");
        project.backupPath = m_base + QStringLiteral("/Backup SSD/Weddings 2025 Backup/SmithLeeWedding_14-Jun-2025");
        QDir().mkpath(project.folder);
        QDir().mkpath(*project.backupPath);
        m_window = std::make_unique<IngestWindow>();
        m_window->model().setProject(project);
        m_window->model().addSource(m_card, false, std::nullopt);
        ASSERT_TRUE(m_window->wizard());
        ASSERT_TRUE(Wait::until([&] { return !m_window->model().plans().isEmpty(); }, std::chrono::seconds(60)));
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_TRUE(Wait::until([&] { return m_window->frameGeometry().height() > m_window->height(); }))
            << "no window manager framed the window";
    }

    IngestWizardView &wizard() const { return *m_window->wizard(); }
    WizardCardRow *cardRow() const { return wizard().findChild<WizardCardRow *>(); }

    // Once the layouts have taken the last change in: the window's faults, if any.
    QStringList faults() const
    {
        QApplication::processEvents();
        return WindowFit::faults(*m_window, QGuiApplication::primaryScreen()->availableGeometry().size());
    }

    // Each visible label of the card tiles and the drive cards whose words are less than
    // body text's contrast away from what they are painted on.
    QStringList unreadable() const
    {
        QApplication::processEvents();
        const QImage picture = m_window->grab().toImage();
        const qreal scale = picture.devicePixelRatio();
        QStringList found;
        QList<QLabel *> labels;
        for (WizardCardRow *row : wizard().findChildren<WizardCardRow *>())
            labels += row->findChildren<QLabel *>();
        for (DriveCard *card : wizard().findChildren<DriveCard *>())
            labels += card->findChildren<QLabel *>();
        for (const QLabel *label : labels) {
            if (!label->isVisibleTo(m_window.get()) || label->text().isEmpty() || label->size().isEmpty())
                continue;
            const QRect place(label->mapTo(m_window.get(), QPoint(0, 0)) * scale, label->size() * scale);
            const QColor under = commonest(picture, place & picture.rect());
            const double ratio = contrast(wordsOver(*label, under), under);
            if (ratio < 4.5)
                found << QStringLiteral("\"%1\" %2 on %3: %4:1")
                             .arg(label->text(), wordsOver(*label, under).name(), under.name())
                             .arg(ratio, 0, 'f', 2);
        }
        return found;
    }

    QTemporaryDir m_root;
    QString m_base;
    QString m_card;
    QPalette m_palette;
    std::unique_ptr<IngestWindow> m_window;
};

} // namespace

TEST_F(IngestWizardOnALaptop, ManyOwnerQuestionsScrollInTheFooterAndNoStepIsSqueezed)
{
    QStringList models;
    for (int camera = 1; camera <= 16; ++camera)
        models << QStringLiteral("Canon EOS R%1").arg(camera);
    openWizard(models);
    IngestModel &model = m_window->model();
    ASSERT_TRUE(Wait::until([&] {
        return std::count_if(model.blockers().cbegin(), model.blockers().cend(),
                             [](const QString &line) { return line.startsWith(ownerQuestion); }) == 16;
    }, std::chrono::seconds(60)))
        << model.blockers().join(u'\n').toStdString();

    const QStringList found = faults();
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    for (const StepCard *step : wizard().steps()) {
        if (!step->isVisibleTo(m_window.get()))
            continue;
        const int needs = step->hasHeightForWidth() ? step->heightForWidth(step->width()) : step->minimumSizeHint().height();
        EXPECT_GE(step->height(), std::min(needs, step->sizeHint().height())) << step->title().toStdString();
    }
    for (const DriveCard *card : wizard().findChildren<DriveCard *>())
        EXPECT_GE(card->height(), card->minimumSizeHint().height()) << card->accessibleName().toStdString();

    // Every question is there to be read, in a list that scrolls to it; the footer itself
    // stays a footer.
    const IngestFooter &footer = *wizard().footer();
    EXPECT_EQ(footer.shownLines(), model.blockers());
    const QList<QAbstractScrollArea *> lists = footer.findChildren<QAbstractScrollArea *>();
    EXPECT_TRUE(std::any_of(lists.cbegin(), lists.cend(), [](const QAbstractScrollArea *list) {
        return list->verticalScrollBar()->maximum() > 0;
    })) << "sixteen questions don't fit in a footer's few lines: they scroll";
    EXPECT_LT(footer.height(), m_window->height() / 4);
}

TEST_F(IngestWizardOnALaptop, CardAndDestinationTextsAreWholeAndReadableInEitherPalette)
{
    SourceProgress backingUp;
    backingUp.state = SourceProgress::State::backingUp;
    backingUp.filesTotal = backingUp.copied = 5678;
    backingUp.bytesDone = backingUp.bytesTotal = 48'300'000'000;
    backingUp.backupTotal = 5678;
    backingUp.backupDone = 1234;
    SourceProgress staying = backingUp;
    staying.state = SourceProgress::State::done;
    staying.hiddenFiles = {QStringLiteral("DCIM/100MIXED/.IMG_0002.JPG"), QStringLiteral("DCIM/100MIXED/.IMG_0003.JPG")};
    struct Case
    {
        const char *name;
        QPalette palette;
        std::optional<SourceProgress> progress;
    };
    const Case cases[] = {
        {"dark, before the copy", DarkAppearance::palette(), std::nullopt},
        {"dark, backing up", DarkAppearance::palette(), backingUp},
        {"dark, photos left on the card", DarkAppearance::palette(), staying},
        {"light, before the copy", QApplication::style()->standardPalette(), std::nullopt},
        {"light, backing up", QApplication::style()->standardPalette(), backingUp},
        {"light, photos left on the card", QApplication::style()->standardPalette(), staying},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.palette);
        ASSERT_NO_FATAL_FAILURE(openWizard({QStringLiteral("Canon EOS R5")}));
        IngestModel &model = m_window->model();
        if (c.progress) {
            model.setRunState(false, true);
            model.setProgress(model.indexOf(m_card), *c.progress);
        }
        WizardCardRow *row = cardRow();
        ASSERT_TRUE(row);
        ASSERT_TRUE(Wait::until([&] {
            const QLabel *status = named<QLabel>(row, QStringLiteral("Card status"));
            return !c.progress || (status && status->isVisibleTo(row));
        }));
        const QStringList cut = faults();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
        const QStringList dim = unreadable();
        EXPECT_TRUE(dim.isEmpty()) << dim.join(u'\n').toStdString();
        m_window.reset();
    }
}
