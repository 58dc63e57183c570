#pragma once

#include <QString>
#include <QStringList>

class Autotest;

// Self-tests of the sheet's commands on real photos: sorts and arrangements, ratings,
// keyword drops, photo drops, the clipboard, printing, the export and ingest windows,
// e-mail, Content Credentials, capture times, camera clocks, live requests and Event
// Finals. Most open the run's folder in the shown tab; all act through the same entry
// points as the windows, print one line per step and end the run. A result that differs
// from what the commands must give is a finding.
//
// One file per test (CommandTests_Sort.cpp, _Rate.cpp, ...). Main thread only.
namespace CommandTests {

// Opens `folder` in the shown tab, without subfolders, asking nothing.
void open(Autotest &test);

// open(), then every photo its own grid item, keeping the current one.
void openUnstacked(Autotest &test);

// Whether the shown sheet's capture facts have all arrived.
bool factsRead(const Autotest &test);

// The photos whose file names are among `names`, as positions in the library's photos,
// in the library's order; a name matching nothing is ignored, and none counts twice.
QList<int> chosen(const Autotest &test, const QStringList &names);

// "--sorttest FOLDER CODES": file-name, custom and random sorts, a manual arrangement and
// its file, Select Others, selections by rating, class and rotation, and hot codes from
// the code-replacement file `codes`. Puts "customSorts" and "codeReplacementFiles" back.
void sortTest(Autotest &test, const QString &codes);

// "--menutest FOLDER": ratings by key and by menu with undo and redo, a rotation and its
// undo, the photo menu's items, and the rating in the second photo's sidecar.
void menuTest(Autotest &test);

// "--pastetest FOLDER DEST": the first two photos' files copied to the clipboard and
// pasted twice into `dest`; the clipboard is put back as it was.
void pasteTest(Autotest &test, const QString &dest);

// "--ratetest FOLDER STARS NAME…": gives the named photos `stars`, then waits for their
// backup copies.
void rateTest(Autotest &test, const QString &stars, const QStringList &names);

// "--keyworddroptest FOLDER KEYWORD HIERARCHY NAME…": drops the named photos onto the
// keyword (under `hierarchy`, "-" for none), then waits for their backup copies.
void keywordDropTest(Autotest &test, const QString &keyword, const QString &hierarchy, const QStringList &names);

// "--droptest FOLDER DEST MODE NAME…": drops the named photos onto the folder `dest`,
// moving them when `mode` is exactly "move", else copying; then waits for the backups.
void dropTest(Autotest &test, const QString &dest, const QString &mode, const QStringList &names);

// "--printtest FOLDER OUT": every photo of the sheet printed as contact-sheet pages,
// three by three on A4, into the PDF file `out`; a job that can't be written is a finding.
void printTest(Autotest &test, const QString &out);

// "--c2patest FOLDER OUT": what the scan of Content Credentials found in each photo,
// then every photo exported with Content Credentials as JPEG, TIFF, HEIC and WebP into
// `out` and read back; an export that fails or whose credentials don't read back whole
// is a finding.
void credentialsTest(Autotest &test, const QString &out);

// "--rawtimestest FOLDER OUT": every photo of the folder and its subfolders chosen, the
// sidecars' capture times written into the RAW files, then the cameras' own times put
// back ("RAWTIMES_KEEP" stops after writing). Backup copies are journalled in
// OUT/pending.txt. A file that fails, or a choice lost when the sheet refreshed, is a
// finding.
void rawTimesTest(Autotest &test, const QString &out);

// "--clocktest FOLDER": the folder's photos searched for shots of the clock, each
// camera's offset printed, the Sync Camera Clocks view drawn into the PNG file
// "CLOCK_SNAPSHOT" names, and the offsets applied unless "CLOCK_NO_APPLY" is set.
void clockTest(Autotest &test);

// "--finalstest FOLDER": a two-day project with RAWS and FINALS folders made in FOLDER,
// a delivered photo put into its Keynote folder, the delivery collections edited and the
// folders made again; the tree is printed before and after. The Keynote folder must be
// kept.
void finalsTest(Autotest &test);

// "--livesheettest FOLDER": the live request sheet drawn into FOLDER, for a new request
// ("live-sheet.png") and for adding to the last one ("live-sheet-add.png").
void liveSheetTest(Autotest &test);

// "--dialogtest FOLDER OUT CARD": the export window opened, a built-in preset applied and
// changed, both states drawn into OUT, the photos exported renamed into OUT/exported,
// and the ingest window opened on CARD and drawn. "no export dialog", or exports
// missing or not renamed, are findings. Puts "exportOpenSections" back.
void dialogTest(Autotest &test, const QString &out, const QString &card);

// "--emailtest FOLDER SETTINGS ACCOUNT COUNT": the first `count` photos (0, negative or
// no number: all) sent through the program's own e-mail with the settings and the
// account read from the two JSON files. A sending that failed is a finding, and so are
// files that can't be read.
void emailTest(Autotest &test, const QString &settingsFile, const QString &accountFile, const QString &count);

// A whole number as typed, or 0 for anything else.
int wholeNumber(const QString &text);

} // namespace CommandTests
