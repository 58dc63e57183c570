#pragma once

#include "KorveloCore/Selects/LightroomClassic.h"
#include "Platform/Errors/Error.h"

#include <QString>

#include <optional>

// A project's own Lightroom Classic catalogue, made by copying the empty catalogue that
// ships with the program and giving the copy an identity of its own, in a folder of its
// own with a link file naming the project (the plug-in finds a job's catalogue by it).
namespace LightroomCatalog {

inline const QString linkFileName = QStringLiteral("Korvelo link.txt");
// The version the blank catalogue was made with: the oldest one it can be opened in.
inline const QString blankMadeWith = QStringLiteral("15.4");

class Failure : public Korvelo::Error
{
public:
    enum class Kind { exists, copy, noBlank };
    Failure(Kind kind, const QString &detail);
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// $KV_BLANK_CATALOG, else the blank catalogue among the program's resources. Not checked
// to exist.
std::optional<QString> blank();
// Version texts compared number by number ("15.10" is after "15.4"; missing parts are 0).
bool atLeast(const QString &version, const QString &oldest);
// Why no catalogue can be made here; nullopt when one can.
std::optional<QString> unavailable(const LightroomClassic &lightroom = LightroomClassic::onThisMachine());
// parent/name/name.lrcat.
QString location(const QString &name, const QString &parent);
// Makes the catalogue and its link file and gives its path; never over an existing one.
// Throws Failure. Works on the caller's thread.
QString make(const QString &name, const QString &parent, const QString &project);
// Gives a copy of the blank an identity of its own: a fresh store id, and none of the rows
// that tie a catalogue to another machine, user or copy. Throws Failure.
void renewIdentity(const QString &database);
// The project the link file beside the catalogue names.
std::optional<QString> linkedProject(const QString &catalog);
// Opens the catalogue in Lightroom Classic, or where it isn't installed, in whatever the
// desktop opens such files with. Returns at once.
void open(const QString &catalog, const LightroomClassic &lightroom = LightroomClassic::onThisMachine());

} // namespace LightroomCatalog
