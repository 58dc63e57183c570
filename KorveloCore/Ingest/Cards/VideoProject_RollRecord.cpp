/*
 * Turns a roll's record into JSON and back. The text members run through a table of names and a
 * matching table of member pointers, so writing and reading share one list, while clips and clock
 * have their own conversions. Reading is all or nothing: the first member that doesn't fit ends it
 * with none.
 */
#include "KorveloCore/Ingest/Cards/VideoProject_RollRecord.h"

namespace VideoProject {

namespace {

// A name here and the pointer at the same index in textMemberAt() belong together; a member added
// to one table needs the same place in the other.
const char *const textMembers[] = {"roll", "day", "who", "camera", "letter", "folder"};

QString RollRecord::*textMemberAt(int index)
{
    static QString RollRecord::*const members[] = {&RollRecord::roll,   &RollRecord::day,    &RollRecord::who,
                                                   &RollRecord::camera, &RollRecord::letter, &RollRecord::folder};
    return members[index];
}

} // namespace

QJsonObject RollRecord::toJson() const
{
    QJsonObject json;
    for (int i = 0; i < int(std::size(textMembers)); ++i)
        json.insert(textMembers[i], this->*textMemberAt(i));
    QJsonObject clipsJson;
    for (auto it = clips.cbegin(); it != clips.cend(); ++it)
        clipsJson.insert(it.key(), it.value().toJson());
    json.insert("clips", clipsJson);
    if (clock)
        json.insert("clock", clock->toJson());
    return json;
}

std::optional<RollRecord> RollRecord::fromJson(const QJsonObject &json)
{
    RollRecord record;
    for (int i = 0; i < int(std::size(textMembers)); ++i) {
        if (!json.value(textMembers[i]).isString())
            return std::nullopt;
        record.*textMemberAt(i) = json.value(textMembers[i]).toString();
    }
    if (!json.value("clips").isObject())
        return std::nullopt;
    const QJsonObject clipsJson = json.value("clips").toObject();
    for (auto it = clipsJson.begin(); it != clipsJson.end(); ++it) {
        const std::optional<ClipInfo> info = ClipInfo::fromJson(it.value().toObject());
        if (!info)
            return std::nullopt;
        record.clips.insert(it.key(), *info);
    }
    // A missing clock is fine, but one that is there and can't be read fails the record, so it
    // doesn't pass for a roll without a clock.
    if (json.contains("clock")) {
        record.clock = VideoClock::Result::fromJson(json.value("clock").toObject());
        if (!record.clock)
            return std::nullopt;
    }
    return record;
}

} // namespace VideoProject
