#include "KorveloCore/Photos/SequenceNumber.h"

#include "Platform/Settings/Defaults.h"

#include <limits>
#include <mutex>

namespace {

// One writer at a time, so a claim's check and store are never split by another write.
std::mutex &storeLock()
{
    static std::mutex lock;
    return lock;
}

void store(const SequenceNumber &number)
{
    Defaults::standard().setValue(QLatin1String(SequenceNumber::key), number.text());
}

} // namespace

std::optional<SequenceNumber> SequenceNumber::parse(const QString &text)
{
    // The run is told by the Unicode numeric property, as a stem's frame number is, so
    // a text ending in other scripts' digits is refused rather than cut in the middle.
    const QList<uint> characters = text.toUcs4();
    qsizetype start = characters.size();
    while (start > 0 && QChar::isNumber(char32_t(characters.at(start - 1))))
        --start;
    const qsizetype runLength = characters.size() - start;
    if (runLength == 0)
        return std::nullopt;
    QString run = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData() + start), runLength);
    if (!std::all_of(run.cbegin(), run.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = run.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return SequenceNumber{text.left(text.size() - run.size()), value, int(runLength)};
}

QString SequenceNumber::text() const
{
    return prefix + QString::asprintf("%0*lld", std::max(width, 0), static_cast<long long>(value));
}

void SequenceNumber::advance()
{
    if (value < std::numeric_limits<qint64>::max())
        ++value;
}

SequenceNumber SequenceNumber::current()
{
    const std::optional<QString> stored = Defaults::standard().stringValue(QLatin1String(key));
    if (const std::optional<SequenceNumber> number = stored ? parse(*stored) : std::nullopt)
        return *number;
    return SequenceNumber{};
}

void SequenceNumber::setCurrent(const SequenceNumber &number)
{
    const std::lock_guard guard(storeLock());
    store(number);
}

SequenceNumber SequenceNumber::take(qint64 count)
{
    const std::lock_guard guard(storeLock());
    const SequenceNumber first = current();
    SequenceNumber next = first;
    for (qint64 i = 0; i < count; ++i)
        next.advance();
    if (count > 0)
        store(next);
    return first;
}

bool SequenceNumber::claim(const SequenceNumber &first, qint64 count)
{
    const std::lock_guard guard(storeLock());
    if (current() != first)
        return false;
    SequenceNumber next = first;
    for (qint64 i = 0; i < count; ++i)
        next.advance();
    store(next);
    return true;
}
