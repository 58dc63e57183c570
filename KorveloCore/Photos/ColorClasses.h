#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The eight colour classes that culling assigns: their names (classes 1 to 8) and whether
// a class's name also goes into the XMP label. A value type; copy it freely between threads.
class ColorClasses
{
public:
    ColorClasses(QStringList names, bool syncLabel);

    const QStringList &names() const { return m_names; }
    // Whether a class's name is also written as the XMP label, and a label read back as a class.
    bool syncLabel() const { return m_syncLabel; }

    // The name of class `number`; none outside 1...8 or beyond the list.
    std::optional<QString> name(qint64 number) const;
    // The class (counting from 1) of the first name equal to `label`, case ignored.
    std::optional<int> number(const QString &label) const;

    // Red, Yellow, Green, Blue, Purple, Cyan, Brown, Trash, with label sync on: the default
    // set and what the settings window's reset restores.
    static ColorClasses pm6Qel();

    // The process-wide set: read from the settings on first use, then kept in memory; later
    // changes of the settings reach it only through setCurrent(). Any thread may read it
    // (each read is a copy); setCurrent() belongs to the main thread.
    static ColorClasses current();
    static void setCurrent(const ColorClasses &classes);

    // What current() starts from: the settings "colorClassNames" and "syncColorClassLabel"
    // as they are now, or pm6Qel() when they don't hold eight names.
    static ColorClasses fromSettings();

    friend bool operator==(const ColorClasses &a, const ColorClasses &b) = default;

private:
    QStringList m_names;
    bool m_syncLabel;
};
