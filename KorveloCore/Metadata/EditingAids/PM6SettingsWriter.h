#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class Defaults;
struct PM6Settings;

// Writes the settings an import of Photo Mechanic 6's preferences carries over: a value
// only when the other program had one, and, unless told to overwrite, only into a setting
// still unset here. Main thread, like Defaults' readers of these keys.
class PM6SettingsWriter
{
public:
    PM6SettingsWriter(Defaults &settings, bool overwrite);

    // Stores a present value; gives whether it did.
    bool put(const QString &key, const std::optional<QVariant> &value);
    bool put(const QString &key, const std::optional<bool> &value);
    bool put(const QString &key, const std::optional<QString> &value);

    // The contact-sheet print texts (header, footer, caption) into the saved print
    // settings ("printSettings"), their other fields kept.
    void printTexts(const PM6Settings &source);
    // The slide-show text and delay into the saved slide-show settings ("slideShow").
    void slideShowText(const PM6Settings &source);
    // The ingest destination from the other program's one, only while "ingestPrimary" is
    // unset: the folder two levels above the deepest folder of `path` that exists. Nothing
    // when that would be the root, a folder drives are mounted in (the path was on a
    // drive not plugged in), or above the root.
    void ingestDestination(const std::optional<QString> &path);

private:
    // Whether a record may be written: always when overwriting, else only while unset.
    bool mayWrite(const QString &key) const;

    Defaults &m_settings;
    const bool m_overwrite;
};
