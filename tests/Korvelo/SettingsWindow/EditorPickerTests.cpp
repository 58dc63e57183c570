/*
 * Tests which applications the editor picker offers for photos and how a choice is stored, shown
 * and used. The fixture writes desktop entries, good and bad, into a folder that the application
 * lookup searches. Choosing an entry stores the path of its desktop file under EditorPicker::key;
 * preferred() gives that path back while the application can be found, and nothing otherwise.
 */
#include "Korvelo/SettingsWindow/EditorPicker.h"

#include "Platform/Settings/Defaults.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Desktop entries in a fresh $XDG_DATA_HOME, with no system folders behind it, so only the
// test's applications exist. GIO reads both variables when first asked, which is here:
// each test runs in a process of its own.
class EditorPickerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_DIRS", QFile::encodeName(systemFolder.path()));
        // XDG_DATA_HOME is read here, not set, so whatever starts the tests must provide it. Left
        // empty, the path would become /applications.
        applications = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications");
        QDir().mkpath(applications);
        // Written before "alpha raw", so the expected order comes from sorting by name. It ignores
        // case too: in plain character order "Z" would come before "a".
        entry("zeta.desktop", "Zeta Photo", "/bin/true %f", "image/jpeg;");
        entry("alpha.desktop", "alpha raw", "/bin/true %f", "image/x-nikon-nef;");
        entry("org.korvelo.Korvelo.desktop", "Korvelo", "/bin/true %U", "image/jpeg;image/x-nikon-nef;");
        // Same name as zeta.desktop in a different file. The list shows one of the two, and
        // AChoiceIsStoredAndShown expects it to be zeta.desktop.
        entry("twin.desktop", "Zeta Photo", "/bin/true %f", "image/jpeg;");
        entry("dangling.desktop", "Dangling", "/nowhere/editor %f", "image/jpeg;");
        entry("text.desktop", "Text Editor", "/bin/true %f", "text/plain;");
        // The group header lacks its closing bracket, so the entry can't be parsed although it
        // names an application and a photo type.
        write("broken.desktop", "this is no desktop entry\n[Desktop Entry\nName=Broken\nMimeType=image/jpeg;\n");
        write("hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nExec=/bin/true\nMimeType=image/jpeg;\n"
                                "NoDisplay=true\n");
    }

    // Returns the path of the written file, which is also the form in which a choice is stored.
    QString entry(const QString &file, const QString &name, const QString &exec, const QString &types)
    {
        return write(file, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\n")
                               .arg(name, exec, types));
    }

    QString write(const QString &file, const QString &text)
    {
        const QString path = applications + QLatin1Char('/') + file;
        // The file is closed when `out` goes out of scope, so the text is on disk before the
        // caller uses the path.
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(text.toUtf8());
        return path;
    }

    static QStringList names(const QList<DesktopApps::App> &apps)
    {
        QStringList list;
        for (const DesktopApps::App &app : apps)
            list.append(app.name);
        return list;
    }

    static QStringList items(const QComboBox *combo)
    {
        QStringList list;
        for (int index = 0; index < combo->count(); ++index)
            list.append(combo->itemText(index));
        return list;
    }

    QTemporaryDir systemFolder;
    QString applications;
};

} // namespace

TEST_F(EditorPickerTest, OffersJpegAndRawEditorsByNameButNeverItself)
{
    EXPECT_EQ(names(EditorPicker::apps()), QStringList({"alpha raw", "Zeta Photo"}))
        << "our own, broken, dangling, hidden and non-photo entries are left out; one Zeta Photo";
    EditorPicker picker;
    EXPECT_EQ(items(picker.list()), QStringList({"alpha raw", "Zeta Photo", "The File Manager's choice for each file"}));
    EXPECT_EQ(picker.list()->currentText(), "The File Manager's choice for each file");
    EXPECT_EQ(EditorPicker::preferred(), std::nullopt);
}

TEST_F(EditorPickerTest, AChoiceIsStoredAndShown)
{
    EditorPicker picker;
    // Emits the signal a user's choice would send, since setCurrentIndex() alone doesn't emit
    // `activated`. Index 1 is Zeta Photo, after alpha raw.
    picker.list()->activated(1);
    EXPECT_EQ(Defaults::standard().stringValue(EditorPicker::key), applications + "/zeta.desktop");
    EXPECT_EQ(picker.list()->currentText(), "Zeta Photo");
    // The entry for having no choice leaves the list once a usable application is stored.
    EXPECT_FALSE(items(picker.list()).contains("The File Manager's choice for each file"));
    EXPECT_EQ(EditorPicker::preferred(), applications + "/zeta.desktop");
}

TEST_F(EditorPickerTest, ChooseTakesAnyApplicationAndCancelKeepsTheChoice)
{
    const QString viewer = entry("viewer.desktop", "Text Viewer", "/bin/true %f", "text/plain;");
    EditorPicker picker;
    // Stands in for the file dialog: a path means an application was picked, an empty optional
    // means Cancel.
    picker.askForApp = [&viewer] { return std::optional<QString>(viewer); };
    picker.chooseButton()->click();
    EXPECT_EQ(Defaults::standard().stringValue(EditorPicker::key), viewer);
    EXPECT_EQ(picker.list()->itemText(0), "Text Viewer") << "the chosen application comes first";
    EXPECT_EQ(picker.list()->currentText(), "Text Viewer");

    picker.askForApp = [] { return std::optional<QString>(); };
    picker.chooseButton()->click();
    EXPECT_EQ(Defaults::standard().stringValue(EditorPicker::key), viewer);
}

TEST_F(EditorPickerTest, AStaleChoiceStaysListedButIsNotUsed)
{
    // No such file exists, so the name shown can only come from the path: "Photo Editor.desktop"
    // is listed as "Photo Editor".
    Defaults::standard().setValue(EditorPicker::key, QStringLiteral("/gone/Photo Editor.desktop"));
    EditorPicker picker;
    EXPECT_EQ(items(picker.list()),
              QStringList({"Photo Editor", "alpha raw", "Zeta Photo", "The File Manager's choice for each file"}));
    EXPECT_EQ(picker.list()->currentText(), "The File Manager's choice for each file");
    EXPECT_EQ(EditorPicker::preferred(), std::nullopt);
    EXPECT_EQ(Defaults::standard().stringValue(EditorPicker::key), "/gone/Photo Editor.desktop") << "left stored";
}
