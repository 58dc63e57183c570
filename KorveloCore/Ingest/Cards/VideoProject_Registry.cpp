/*
 * Keeps in one JSON file per folder which letter each camera and which roll name each card was
 * given, so both get the same again next time. letter() and roll() hand out names in memory only;
 * Registry::reserve() makes them last. It locks out other threads, then other processes, loads the
 * file, lets the caller's edit change a copy and saves that if it differs. A damaged file loads as
 * an empty registry and is set aside before the next save.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DamagedFile.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Errors/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>

#include <fcntl.h>
#include <sys/file.h>

#include <map>
#include <mutex>

namespace VideoProject {

namespace {

const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
// 26 single letters and 26 × 26 pairs make 702 names, A to ZZ.
constexpr int letterCount = 26 + 26 * 26;
// A registry holds a line per camera and card; anything this large is not one.
constexpr qint64 largestRegistry = 64 * 1024 * 1024;

QString filePath(const QString &folder)
{
    return QDir(folder).filePath(Registry::fileName());
}

// A JSON string with its escapes, as Qt writes it.
QByteArray quoted(const QString &text)
{
    // The text is wrapped in an array to make a whole JSON document, then the brackets are cut
    // off: ["A"] becomes "A".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray encodedMap(const QMap<QString, QString> &map)
{
    if (map.isEmpty())
        return "{\n\n  }";
    QByteArrayList lines;
    // QMap runs in key order, so equal maps give the same bytes.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lines.append("    " + quoted(it.key()) + " : " + quoted(it.value()));
    return "{\n" + lines.join(",\n") + "\n  }";
}

std::optional<QMap<QString, QString>> decodedMap(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

// Three outcomes rather than two, because load() treats a damaged file like a missing one, while
// save() has to move it away first.
enum class Found { missing, registry, damaged };

// The folder's registry file as it is: missing, a registry, or something else, which no
// save may write over.
std::pair<Found, Registry> readFile(const QString &folder)
{
    QFile file(filePath(folder));
    if (!file.exists())
        return {Found::missing, {}};
    // A file that exists but can't be opened counts as damaged too, not as missing.
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestRegistry)
        return {Found::damaged, {}};
    const std::optional<Registry> registry = Registry::decoded(file.readAll());
    return registry ? std::pair{Found::registry, *registry} : std::pair{Found::damaged, Registry{}};
}

void setAsideIfDamaged(const QString &folder)
{
    if (readFile(folder).first == Found::damaged)
        DamagedFile::setAside(filePath(folder), filePath(folder));
}

// One lock per folder for the threads of this process; flock() keeps out other processes.
std::mutex &folderLock(const QString &folder)
{
    static std::mutex locksLock;
    static std::map<QString, std::mutex> locks;
    std::scoped_lock lock(locksLock);
    // A std::map leaves its elements in place as others are added, so the reference stays good
    // after locksLock is released. The absolute path lets a relative and an absolute spelling of
    // one folder share a lock.
    return locks[QFileInfo(folder).absoluteFilePath()];
}

// Why a reservation failed, naming the registry file: the user has to find and mend it.
Korvelo::Error reservationFailure(const QString &folder, const QString &what, int error)
{
    return Korvelo::Error(QStringLiteral("The video registry “%1” can't be %2: %3. No card can be given a roll of its own "
                                         "until it can.")
                              .arg(filePath(folder), what, SystemError::describe(error)));
}

FileDescriptor lockedFolder(const QString &folder)
{
    // The folder itself is locked, as the registry file may not exist yet. O_CLOEXEC keeps the
    // descriptor, and with it the lock, from living on in a program this process starts.
    FileDescriptor descriptor(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isOpen())
        throw reservationFailure(folder, QStringLiteral("locked"), errno);
    int locked;
    // flock() waits for the present holder, and a signal can end that wait early with EINTR; then
    // it simply waits again.
    do
        locked = ::flock(descriptor.get(), LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0)
        throw reservationFailure(folder, QStringLiteral("locked"), errno);
    return descriptor;
}

} // namespace

QString Registry::fileName()
{
    return QStringLiteral(".korvelo-video.json");
}

Registry Registry::load(const QString &folder)
{
    return readFile(folder).second;
}

void Registry::save(const QString &folder) const
{
    setAsideIfDamaged(folder);
    AtomicFile::write(filePath(folder), encoded());
}

Registry Registry::reserve(const QString &folder, const std::function<void(Registry &)> &edit)
{
    std::scoped_lock threads(folderLock(folder));
    // The lock goes with the descriptor, when it closes at the end of the scope.
    const FileDescriptor processes = lockedFolder(folder);
    // Loading has to come after both locks: a registry read earlier could lack a letter another
    // process has just saved, and the edit would give it out twice.
    const Registry loaded = load(folder);
    Registry registry = loaded;
    // The edit runs with both locks held. The mutex is not recursive, so an edit must not call
    // reserve() for the same folder.
    edit(registry);
    // When camera and card are already known the edit changes nothing, and the file is not
    // written.
    if (registry == loaded)
        return registry;
    try {
        registry.save(folder);
    } catch (const AtomicFile::Failure &failure) {
        throw reservationFailure(folder, QStringLiteral("written"), failure.error());
    }
    return registry;
}

namespace {

// Whether `planned` names only what `current` does not give to another key.
bool fits(const QMap<QString, QString> &current, const QMap<QString, QString> &planned)
{
    for (auto it = planned.cbegin(); it != planned.cend(); ++it) {
        const auto found = current.constFind(it.key());
        // A known key must keep its value, and a new key needs a value not yet in use. If one
        // camera has A, a plan that gives it B fails, as does one that gives A to another camera;
        // B for the other camera fits.
        if (found != current.cend() ? *found != *it : current.values().contains(*it))
            return false;
    }
    return true;
}

} // namespace

bool Registry::takeIn(const Registry &planned)
{
    // Both maps are tested before either is changed, so a refusal leaves the registry as it was.
    if (!fits(letters, planned.letters) || !fits(rolls, planned.rolls))
        return false;
    letters.insert(planned.letters);
    rolls.insert(planned.rolls);
    return true;
}

std::optional<QString> Registry::letterName(int index)
{
    if (index < 0 || index >= letterCount)
        return std::nullopt;
    if (index < 26)
        return QString(alphabet[index]);
    // Index 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so AA; index 701 gives 25 and 25, so ZZ.
    return QString(alphabet[index / 26 - 1]) + alphabet[index % 26];
}

QString Registry::letter(const QString &camera)
{
    if (const auto found = letters.constFind(camera); found != letters.cend())
        return *found;
    const QList<QString> used = letters.values();
    // The first free name is taken, so a gap in the letters is filled before a new one is begun.
    // The index stays below letterCount, so letterName() has a value each time.
    for (int index = 0; index < letterCount; ++index) {
        const QString name = *letterName(index);
        if (!used.contains(name)) {
            letters.insert(camera, name);
            return name;
        }
    }
    throw Korvelo::Error(QStringLiteral("This folder's video cameras already use every letter from A to ZZ, so another "
                                        "camera can't be given one. Ingest its cards into another folder."));
}

QString Registry::roll(const QString &card, const QString &letter)
{
    if (const auto found = rolls.constFind(card); found != rolls.cend())
        return *found;
    // Numbers go on from the highest, not from the first gap: after A001 and A003 comes A004.
    qint64 highest = 0;
    for (const QString &name : std::as_const(rolls)) {
        if (!name.startsWith(letter))
            continue;
        const QString number = name.mid(letter.size());
        // Letter A also begins the roll AA001 of another camera, but the rest, A001, is not all
        // digits and is passed over. Too many digits for a qint64 clear `ok` in the conversion,
        // and that name doesn't count either.
        bool ok = !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const qint64 value = ok ? number.toLongLong(&ok) : 0;
        if (ok)
            highest = std::max(highest, value);
    }
    // At least three digits, padded with zeros: 7 becomes 007, and 1000 keeps its four.
    const QString name = letter + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
    rolls.insert(card, name);
    return name;
}

QByteArray Registry::encoded() const
{
    // Both members are written even when empty, as decoded() refuses a file that lacks either.
    return "{\n  \"letters\" : " + encodedMap(letters) + ",\n  \"rolls\" : " + encodedMap(rolls) + "\n}";
}

std::optional<Registry> Registry::decoded(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const std::optional<QMap<QString, QString>> letters = decodedMap(document.object().value("letters"));
    const std::optional<QMap<QString, QString>> rolls = decodedMap(document.object().value("rolls"));
    if (!letters || !rolls)
        return std::nullopt;
    return Registry{*letters, *rolls};
}

} // namespace VideoProject
