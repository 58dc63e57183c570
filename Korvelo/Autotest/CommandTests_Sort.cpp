/*
 * Takes a sheet through its sort orders, a hand-made arrangement, the selections by rating, class
 * and rotation, and a template filled from a code file. The photos first get ratings and classes
 * worked out from their index, so the right selections can be computed apart from the sheet. The
 * run replaces stored settings, which are saved before the sheet is opened and put back after the
 * last step. The steps start only when the capture facts have been read, since the custom sorts
 * show them.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Arrangements.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "Platform/Settings/Defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The setting saved and put back around the run, because byCustomSorts() replaces the custom
// sorts.
const QString customSortsKey = QStringLiteral("customSorts");
const QString creatorField = QStringLiteral("Creator/Photographer");

// What the run gives each photo, by its index in the sheet's photos: ratings 0 to 5 in
// turn, and class 2 on every third photo.
int ratingOf(int photo)
{
    // Photos 0 to 5 get 0 to 5 stars and photo 6 starts again at 0.
    return photo % 6;
}
int classOf(int photo)
{
    // Photos 0, 3, 6 and 9 get class 2; by ratingOf() these have 0, 3, 0 and 3 stars.
    return photo % 3 == 0 ? 2 : 0;
}

// A setting as it was: absent stays absent when put back.
struct SavedSetting
{
    QString key;
    std::optional<QVariant> value;

    static SavedSetting of(const QString &key)
    {
        Defaults &settings = Defaults::standard();
        return {key, settings.contains(key) ? std::optional<QVariant>(settings.value(key)) : std::nullopt};
    }
    void putBack() const
    {
        if (value)
            Defaults::standard().setValue(key, *value);
        else
            Defaults::standard().remove(key);
    }
};

// One selection of the Select menu and the photos it must give, by photo index.
struct SelectionRow
{
    QString label;
    // The predicate handed to the sheet.
    std::function<bool(const Photo &photo)> test;
    // Gets the index as well, so the rating and class rows can be worked out from ratingOf() and
    // classOf() instead of from the values the predicate reads.
    std::function<bool(int photo, const Photo &shown)> expected;
};

class SortRun
{
public:
    SortRun(Autotest &test, QString codes)
        : m_test(test)
        , m_main(test.main)
        , m_codes(std::move(codes))
        , m_library(test.main.library())
    {
    }

    // The order matters. rateAndClass() sets the values selectWhere() counts on, byFileName()
    // records the order that arrange() and moveTwoFirst() compare with, and moveTwoFirst() records
    // the one readSaved() expects in the file.
    void steps()
    {
        rateAndClass();
        byFileName();
        byCustomSorts();
        byRandom();
        arrange();
        moveTwoFirst();
        readSaved();
        selectOthers();
        selectWhere();
        hotCodes();
    }

private:
    Library &library() { return *m_library; }

    // The file names of the grid's entries, in order.
    QStringList entryNames()
    {
        QStringList names;
        // Only the first photo of an entry is named, so a stack would count once.
        for (const QList<int> &entry : library().members())
            names.append(library().photos().at(entry.first()).name());
        return names;
    }

    // Prints `label` and `items`; when `expected` is given and differs, the line is a finding.
    void line(const QString &label, const QStringList &items, const std::optional<QStringList> &expected = std::nullopt)
    {
        const QString text = label + items.join(QStringLiteral(", "));
        if (expected && *expected != items)
            m_test.finding(text + QStringLiteral("  WRONG"));
        else
            Autotest::print(text);
    }

    void rateAndClass()
    {
        QList<int> every;
        // Goes over photos, not entries, so those behind the first of an entry get their values
        // too.
        for (int photo = 0; photo < library().photos().size(); ++photo)
            every.append(photo);
        // The callback is given the index of the photo it changes, so one update can give each
        // photo different values.
        library().update(every, [](int photo, Photo &shown) {
            shown.setRating(ratingOf(photo));
            shown.setColorClass(classOf(photo));
        });
    }

    void byFileName()
    {
        m_main.sheetToolbarCommands().setSort(SortMethod::filename, false);
        // Not checked itself; it is the reference for the arrangement steps.
        m_byName = entryNames();
        line(QStringLiteral("filename:      "), m_byName);
    }

    void byCustomSorts()
    {
        CustomSort camera;
        camera.name = QStringLiteral("Camera");
        camera.primary = QStringLiteral("{model}");
        camera.secondary = QStringLiteral("{fbas}");
        // Turns round only the order among photos with the same primary value.
        camera.reverseSecondary = true;
        CustomSort width;
        width.name = QStringLiteral("Width");
        width.primary = QStringLiteral("{width}");
        // Replaces the whole list, not just these two. It must come before setCustomSort(), which
        // is given no more than a name.
        CustomSort::setAll({camera, width});

        m_main.sheetToolbarCommands().setCustomSort(camera.name, false);
        QStringList models;
        for (const QList<int> &entry : library().members()) {
            // The infos are indexed like the photos. A photo without one shows "?" here and a
            // width of 0 below, and both lines are printed without a check.
            const std::optional<PhotoInfo> &info = library().infos().at(entry.first());
            models.append((info ? info->model : QStringLiteral("?")) + u'/' + library().photos().at(entry.first()).name());
        }
        line(QStringLiteral("custom Camera: "), models);

        m_main.sheetToolbarCommands().setCustomSort(width.name, false);
        QStringList widths;
        for (const QList<int> &entry : library().members()) {
            const std::optional<PhotoInfo> &info = library().infos().at(entry.first());
            widths.append(QString::number(info ? info->width : 0));
        }
        line(QStringLiteral("custom Width:  "), widths);
    }

    void byRandom()
    {
        m_main.sheetToolbarCommands().setSort(SortMethod::random, false);
        const QString first = entryNames().join(QStringLiteral(", "));
        // Choosing random again should shuffle anew, but an equal order can be chance: two photos
        // have only two orders. So the result is printed and never a finding.
        m_main.sheetToolbarCommands().setSort(SortMethod::random, false);
        const QString again = entryNames().join(QStringLiteral(", "));
        Autotest::print(QStringLiteral("random:        ") + first + QStringLiteral("\nrandom again:  ") + again
                        + (first == again ? QStringLiteral("  (SAME)") : QStringLiteral("  (reshuffled)")));
    }

    void arrange()
    {
        // Goes back to file-name order first, because the next line freezes the order the sheet
        // has at that moment; otherwise it would be the random one.
        m_main.sheetToolbarCommands().setSort(SortMethod::filename, false);
        library().setArrangement(library().currentOrder());
        m_main.sheetToolbarCommands().setSort(SortMethod::arrangement, false);
        m_main.sheetToolbarCommands().refreshToolbar();
        m_main.windowMessages().showBanner(QStringLiteral("Arrangement made: drag photos to change the order"), true,
                                           false);
        // Made from the file-name order, the arrangement is that order.
        line(QStringLiteral("arranged:      "), entryNames(), m_byName);
    }

    void moveTwoFirst()
    {
        // A copy, so the entries keep their old order while the sheet is rearranged.
        const QList<QList<int>> entries = library().members();
        if (entries.size() < 2) {
            // With fewer than two entries, at(1) would be out of range. m_moved then stays empty.
            m_test.finding(QStringLiteral("moved 2 first: needs two photos, the sheet has %1").arg(entries.size()));
            return;
        }
        // The two are named by path, which still fits after the move, while their places in the
        // grid change.
        const QString last = library().photos().at(entries.last().first()).url();
        const QString second = library().photos().at(entries.at(1).first()).url();
        // Puts both at the front in the order given, the last photo before the second.
        library().arrange({last, second}, 0);
        m_main.sheetToolbarCommands().setSort(SortMethod::arrangement, false);
        // The last and the second come first (one photo when they are the same), the
        // others follow in file-name order.
        QStringList expected{m_byName.last()};
        // From A, B, C, D the expected order is D, B, A, C. With just A and B the second is also
        // the last, so it is listed once and gives B, A.
        if (m_byName.size() > 2)
            expected.append(m_byName.at(1));
        for (const QString &name : std::as_const(m_byName))
            if (!expected.contains(name))
                expected.append(name);
        m_moved = entryNames();
        line(QStringLiteral("moved 2 first: "), m_moved, expected);
    }

    void readSaved()
    {
        QStringList names;
        // Read through the library's key from what was stored, so this checks the saved
        // arrangement and not the one on screen. The paths are cut to file names to match m_moved.
        for (const QString &path : Arrangements::read(library().key()))
            names.append(QFileInfo(path).fileName());
        line(QStringLiteral("saved:         "), names, m_moved);
    }

    void selectOthers()
    {
        m_main.sheetTargets().selectCells({0, 1});
        m_main.sheetTargets().selectOthers();
        const qsizetype selected = m_main.grid()->selectedItems().size();
        const qsizetype entries = library().members().size();
        const QString text = QStringLiteral("select others: %1 of %2 (was 2)").arg(selected).arg(entries);
        // Of 8 entries, 6 must be selected. The lower bound keeps a sheet of one entry from
        // expecting -1.
        if (selected != std::max<qsizetype>(entries - 2, 0))
            m_test.finding(text + QStringLiteral("  WRONG"));
        else
            Autotest::print(text);
    }

    // What a selection shows of a photo: "IMG_0003.JPG★3c0".
    QString marked(int photo)
    {
        const Photo &shown = library().photos().at(photo);
        return shown.name() + QStringLiteral("★%1c%2").arg(shown.rating()).arg(shown.colorClass());
    }

    void selectWhere()
    {
        // Two arguments stand apart from plain star counts: ratingTest(6) must match every photo
        // with at least one star, and ratingTest(0) those with none. The run sets no orientation,
        // so the rotated row goes by what each photo has, with none or 1 counting as not rotated.
        const QList<SelectionRow> rows{
            {QStringLiteral("3 stars"), SheetTargets::ratingTest(3), [](int photo, const Photo &) { return ratingOf(photo) == 3; }},
            {QStringLiteral("any rating"), SheetTargets::ratingTest(6),
             [](int photo, const Photo &) { return ratingOf(photo) > 0; }},
            {QStringLiteral("unrated"), SheetTargets::ratingTest(0), [](int photo, const Photo &) { return ratingOf(photo) == 0; }},
            {QStringLiteral("class 2"), SheetTargets::classTest(2), [](int photo, const Photo &) { return classOf(photo) == 2; }},
            {QStringLiteral("rotated"), &SheetTargets::isRotated,
             [](int, const Photo &shown) { return shown.orientation() && *shown.orientation() != 1; }},
        };
        // Grid item n is read as entry n of this list, so it has to be taken in the order the grid
        // shows now.
        const QList<QList<int>> entries = library().members();
        for (const SelectionRow &row : rows) {
            m_main.sheetTargets().selectWhere(row.test, QStringLiteral("No photos match"));
            QStringList selected;
            for (int item : m_main.grid()->selectedItems())
                selected.append(marked(entries.at(item).first()));
            // Built from the first photo of each entry, the same one that stands for a selected
            // item above.
            QStringList expected;
            for (const QList<int> &entry : entries)
                if (row.expected(entry.first(), library().photos().at(entry.first())))
                    expected.append(marked(entry.first()));
            // Both lists are sorted, so only which photos are selected counts, not the order the
            // grid returns them in.
            selected.sort();
            expected.sort();
            const QString text = QStringLiteral("select ") + row.label + QStringLiteral(": %1 → ").arg(selected.size())
                                 + selected.join(u' ');
            if (selected != expected)
                m_test.finding(text + QStringLiteral("  WRONG"));
            else
                Autotest::print(text);
        }
    }

    void hotCodes()
    {
        // An unreadable file is a finding, but the step goes on and still prints a line for each
        // photo.
        if (!QFileInfo(m_codes).isReadable())
            m_test.finding(QStringLiteral("hot codes: couldn't read ") + m_codes);
        CodeReplacements &codes = CodeReplacements::shared();
        // Replaces the list of code files, which is why that setting is among the saved ones.
        codes.setFiles({CodeReplacements::FileEntry{m_codes, true}});
        codes.reload(true);
        MetadataTemplate hot;
        hot.values.insert(creatorField, QStringLiteral("[full] ([last])"));
        hot.apply.insert(creatorField);
        for (int photo = 0; photo < library().photos().size(); ++photo) {
            Variables::Context context = SheetTargets::photoContext(library(), photo);
            // The values the sheet's queued writes leave in the file.
            context.iptc = library().readMetadata(photo);
            // The change is worked out and printed, not applied to the photo. "nil" means the
            // template gave no change for this field.
            const std::optional<QString> creator = hot.changes({}, &context).value(creatorField);
            Autotest::print(QStringLiteral("hot code ") + library().photos().at(photo).name() + QStringLiteral(": ")
                            + creator.value_or(QStringLiteral("nil")));
        }
    }

    Autotest &m_test;
    MainController &m_main;
    const QString m_codes;
    // Shares ownership, so the library lives through the run whatever the main window does with
    // its own pointer.
    const std::shared_ptr<Library> m_library;
    QStringList m_byName;
    QStringList m_moved;
};

// The steps on the open sheet, then the settings and the arrangement file as they were.
void sortSteps(Autotest &test, const QString &codes, const QList<SavedSetting> &saved)
{
    // Still needed after the steps, for the arrangement's key and for the wait.
    const std::shared_ptr<Library> library = test.main.library();
    SortRun(test, codes).steps();
    for (const SavedSetting &setting : saved)
        setting.putBack();
    Defaults::standard().sync();
    // The steps stored an arrangement under this key; removing the file keeps it from being read
    // for this sheet later.
    QFile::remove(Arrangements::file(library->key()));
    // The ratings and classes were queued as file writes and must be done before the test
    // finishes.
    library->waitForWrites();
    QTimer::singleShot(1s, &test, [&test] { test.finish(); });
}

} // namespace

namespace CommandTests {

void sortTest(Autotest &test, const QString &codes)
{
    // Taken before the sheet is opened and carried by value through the timer and the wait, so the
    // values date from before the first change.
    const QList<SavedSetting> saved{SavedSetting::of(customSortsKey), SavedSetting::of(CodeReplacements::filesKey)};
    open(test);
    // The camera and width lines show the capture facts: a slow sheet is waited for.
    QTimer::singleShot(3s, &test, [&test, codes, saved] {
        if (test.isFinished())
            return;
        if (!test.main.library()) {
            test.finding(QStringLiteral("no library"));
            test.finish();
            return;
        }
        // An empty sheet passes at once, as it has no facts to wait for.
        test.waitFor(QStringLiteral("the capture facts"), {0ms, 200ms}, 
                     [&test] { return test.main.library()->photos().isEmpty() || factsRead(test); },
                     [&test, codes, saved] { sortSteps(test, codes, saved); });
    });
}

} // namespace CommandTests
