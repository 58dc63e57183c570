/*
 * Times single key presses in the City field of a shown IPTCFields window. The long lists are
 * written to a temporary folder and handed over through static settings, then the window is opened
 * and given focus. The timed loop types one sentence over and over, a character per iteration, and
 * afterwards the field's text and suggestion show whether expansion and completion took place.
 */
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "Platform/Settings/Defaults.h"
#include "bench/BenchWidgets.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

// The field editor's promise: a keystroke in a field with 1,000 saved values, a 50,000-line
// word list and 5,000 code texts is expanded and completed in under 10 ms on the main
// thread.
namespace {

// A key as the keyboard gives it, through the editor's key handling.
void pressCharacter(QWidget *target, QChar character)
{
    // The key code is 0 because the character travels in the event's text, which is what a
    // QLineEdit inserts. sendEvent runs the handlers before it returns, so their work counts
    // towards the iteration and the events can live on the stack.
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(target, &up);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

static void BM_FieldKeystrokeWithLongLists(benchmark::State &state)
{
    BenchWidgets::application();
    QTemporaryDir folder;
    QByteArray words;
    for (int n = 0; n < 50000; ++n)
        words += "Place number " + QByteArray::number(n) + '\n';
    QByteArray codes;
    for (int n = 0; n < 5000; ++n)
        codes += "c" + QByteArray::number(n) + "\tCode text " + QByteArray::number(n) + '\n';
    if (!writeFile(folder.filePath("words.txt"), words) || !writeFile(folder.filePath("codes.txt"), codes))
        return state.SkipWithError("could not write the lists");
    // The window is not passed these lists, so they must be in place before the first keystroke.
    Defaults::standard().setValue(FieldMemory::listFileKey, folder.filePath("words.txt"));
    CodeReplacements::shared().setFiles({{folder.filePath("codes.txt"), true}});
    CodeReplacements::shared().reload(true);
    QStringList saved;
    for (int n = 0; n < 1000; ++n)
        saved.append(QStringLiteral("Saved value %1").arg(n));
    FieldMemory::setSaved(QStringLiteral("City"), saved);

    IPTCFields fields(FieldLayout::Kind::Info);
    fields.resize(900, 700);
    fields.show();
    auto *city = qobject_cast<QLineEdit *>(fields.editor(QStringLiteral("City")));
    QApplication::setActiveWindow(&fields);
    city->setFocus();
    QCoreApplication::processEvents();
    if (fields.focusedField() != QLatin1String("City"))
        return state.SkipWithError("the field has no focus, so nothing is completed");
    const QString typed = QStringLiteral("Trip to =c42= and Place numbe");
    qsizetype at = 0;
    for (auto _ : state) {
        // A round is 29 characters, so 200 iterations make six full rounds (174) and 26 characters
        // of a seventh, ending at "Place nu". The checks after the loop read that last state: a
        // count that stopped before the second equals sign of =c42= would fail them.
        if (at == typed.size()) {
            state.PauseTiming();
            city->clear();
            at = 0;
            state.ResumeTiming();
        }
        pressCharacter(city, typed[at++]);
    }
    if (!city->text().contains(QStringLiteral("Code text 42")))
        state.SkipWithError("the code was not expanded");
    if (!fields.suggestion(QStringLiteral("City")))
        state.SkipWithError("the word list was not completed from");
}
BENCHMARK(BM_FieldKeystrokeWithLongLists)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
