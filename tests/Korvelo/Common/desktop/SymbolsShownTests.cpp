// The program's symbols where a user meets them, on a desktop whose icon theme names some
// icons but holds them in a picture format this machine cannot draw, stands a placeholder (a
// dotted square, as a theme's "image-missing") in for others, and lacks the rest: each place
// shows a picture of its own, never an empty slot, a plain blob or the placeholder.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/MainWindow/PhotoContextMenu.h"
#include "Korvelo/SheetChrome/BarSymbols.h"
#include "Korvelo/SheetChrome/WindowRoot.h"
#include "Korvelo/SettingsWindow/SettingsPage.h"
#include "Korvelo/Shell/Home/HomeTileView.h"
#include "Korvelo/Shell/Home/HomeView.h"
#include "Korvelo/Shell/Home/WelcomeView.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"
#include "Korvelo/SocialCrop/SocialCropView.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropZone.h"
#include "Korvelo/SpaceSaver/SpaceSaverModel.h"
#include "Korvelo/SpaceSaver/SpaceSaverView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A picture the user sees as a place shows it, named for the failure message.
struct ShownSymbol
{
    QString place;
    QPixmap picture;
};

// Whether `picture` shows something: more than one colour among its pixels.
bool symbolShowsSomething(const QPixmap &picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 2; ++y)
        for (int x = 0; x < image.width() && colours.size() < 2; ++x)
            colours.insert(image.pixel(x, y));
    return colours.size() > 1;
}

// The theme's placeholder: a dotted square outline.
QImage placeholderPicture()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 2; i < 30; i += 2)
        for (const QPoint dot : {QPoint(i, 2), QPoint(i, 29), QPoint(2, i), QPoint(29, i)})
            image.setPixel(dot, qRgba(128, 128, 128, 255));
    return image;
}

// Whether `picture` is the placeholder in some colour: nearly the same pixels covered.
bool isPlaceholder(const QPixmap &picture)
{
    const QImage shown = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage placeholder = placeholderPicture().scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += (qAlpha(shown.pixel(x, y)) > 60) != (qAlpha(placeholder.pixel(x, y)) > 60);
    return differing * 20 < shown.width() * shown.height();
}

// The picture of the label named `name` inside `holder`; a null one when there is none.
QPixmap labelPicture(const QWidget &holder, const QString &name)
{
    for (const QLabel *label : holder.findChildren<QLabel *>())
        if (label->accessibleName() == name)
            return label->pixmap();
    return {};
}

std::vector<ShownSymbol> spaceSaverDropZone(const QTemporaryDir &)
{
    SpaceSaverDropZone zone;
    return {{QStringLiteral("Space Saver drop zone"), labelPicture(zone, QStringLiteral("Drop here"))}};
}

// The batch's form: the chosen size's tick, the arrow to the size after saving and the
// warning mark of photos too big to fit.
std::vector<ShownSymbol> spaceSaverMarks(const QTemporaryDir &folder)
{
    auto model = std::make_shared<SpaceSaverModel>(QStringList{folder.filePath(QStringLiteral("IMG_0001.JPG"))}, 0, folder.path());
    SpaceSaverView view(model, [] {}, [] {}, QStringLiteral("Done"));
    return {{QStringLiteral("chosen size's tick"), labelPicture(view, QStringLiteral("Chosen"))},
            {QStringLiteral("arrow to the size after saving"), labelPicture(view, QStringLiteral("Becomes"))},
            {QStringLiteral("warning of photos too big"), labelPicture(view, QStringLiteral("Warning"))}};
}

// The Settings window's pages whose symbols the program's set holds: the sidebar and the
// page tiles draw these.
std::vector<ShownSymbol> settingsPages(const QTemporaryDir &)
{
    std::vector<ShownSymbol> shown;
    for (const SettingsPage page : {SettingsPage::general, SettingsPage::files, SettingsPage::contactSheet})
        shown.push_back({SettingsPages::title(page), BarSymbols::tinted(SettingsPages::symbol(page), {14, 14}, Qt::white, 1)});
    return shown;
}

std::vector<ShownSymbol> cropCheckZoomEnds(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("IMG_0001.jpg"));
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 120));
    photo.save(path, "JPEG");
    auto model = std::make_shared<SocialCropModel>(QList<Photo>{Photo(path)}, std::nullopt);
    SocialCropView view(model, QStringLiteral("Share"), [] {}, [](const SocialSize &, const QList<FramePlacement> &) {});
    return {{QStringLiteral("crop check's zoom-out end"), labelPicture(view, QStringLiteral("Zoom out"))},
            {QStringLiteral("crop check's zoom-in end"), labelPicture(view, QStringLiteral("Zoom in"))}};
}

std::vector<ShownSymbol> photoMenuItems(const QTemporaryDir &)
{
    PhotoContextMenu::Inputs inputs;
    inputs.targets = 1;
    inputs.operationPhotos = 1;
    inputs.send = [](CommandAction &) {};
    const std::unique_ptr<QMenu> menu(PhotoContextMenu::build(inputs));
    std::vector<ShownSymbol> shown;
    for (const QString title : {QStringLiteral("Send to Live-Requests\u2026"), QStringLiteral("Tag"), QStringLiteral("Untag"),
                                QStringLiteral("Rename Photos\u2026")}) {
        QPixmap picture;
        for (const QAction *item : menu->actions())
            if (item->text() == title)
                picture = item->icon().pixmap(16, 16);
        shown.push_back({title, picture});
    }
    return shown;
}

std::vector<ShownSymbol> homeTiles(const QTemporaryDir &)
{
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    delegate.showHome();
    const auto *root = qobject_cast<WindowRoot *>(delegate.main().window()->centralWidget());
    const auto *home = root ? qobject_cast<HomeView *>(root->overlay()) : nullptr;
    if (!home)
        return {{QStringLiteral("Home screen (not shown)"), {}}};
    std::vector<ShownSymbol> shown;
    // What each tile paints in its badge.
    for (const HomeTileView *tile : home->tiles())
        shown.push_back({tile->tile().title, BarSymbols::tinted(tile->tile().symbol, {28, 28}, Qt::white, 1)});
    return shown;
}

std::vector<ShownSymbol> welcomeMark(const QTemporaryDir &)
{
    WelcomeView welcome([] {});
    return {{QStringLiteral("Welcome window's mark"), labelPicture(welcome, QStringLiteral("Korvelo"))}};
}

struct SymbolPlaceCase
{
    const char *name;
    std::function<std::vector<ShownSymbol>(const QTemporaryDir &)> shown;
};

class SymbolsOnAPoorIconTheme : public testing::TestWithParam<SymbolPlaceCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(themes.isValid());
        DarkAppearance::apply(*qApp);
        const QDir theme(QDir(themes.path()).filePath(QStringLiteral("Unreadable")));
        ASSERT_TRUE(theme.mkpath(QStringLiteral("scalable/actions")));
        ASSERT_TRUE(writeSymbolFile(theme.filePath(QStringLiteral("index.theme")),
                                    "[Icon Theme]\nName=Unreadable\nDirectories=scalable/actions\n\n"
                                    "[scalable/actions]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n"));
        for (const char *name : {"zoom-in", "zoom-out", "go-down"})
            ASSERT_TRUE(writeSymbolFile(theme.filePath(QStringLiteral("scalable/actions/%1.svg").arg(QLatin1String(name))),
                                        "not a picture"));
        // The names the program's places could ask a theme for, each the placeholder.
        for (const char *name : {"mail-send", "checkbox", "checkbox-checked", "edit-rename", "appointment-new",
                                 "x-office-calendar", "drive-harddisk", "media-flash", "drive-removable-media",
                                 "camera-video", "video-x-generic", "view-grid", "view-app-grid", "emblem-favorite",
                                 "preferences-system", "configure", "preferences-system-time", "appointment-soon"})
            ASSERT_TRUE(placeholderPicture().save(
                theme.filePath(QStringLiteral("scalable/actions/%1.png").arg(QLatin1String(name))), "PNG"));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("Unreadable"));
    }

    static bool writeSymbolFile(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }

    QTemporaryDir folder;
    QTemporaryDir themes;
};

} // namespace

TEST_P(SymbolsOnAPoorIconTheme, EveryPlaceShowsItsSymbol)
{
    for (const ShownSymbol &shown : GetParam().shown(folder)) {
        SCOPED_TRACE(qPrintable(shown.place));
        EXPECT_FALSE(shown.picture.isNull()) << "no picture";
        EXPECT_TRUE(symbolShowsSomething(shown.picture)) << "a blank picture";
        EXPECT_FALSE(isPlaceholder(shown.picture)) << "the theme's placeholder";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SymbolsOnAPoorIconTheme,
                         testing::Values(SymbolPlaceCase{"SpaceSaverDropZone", spaceSaverDropZone},
                                         SymbolPlaceCase{"SpaceSaverMarks", spaceSaverMarks},
                                         SymbolPlaceCase{"SettingsPages", settingsPages},
                                         SymbolPlaceCase{"CropCheckZoomEnds", cropCheckZoomEnds},
                                         SymbolPlaceCase{"PhotoMenuItems", photoMenuItems},
                                         SymbolPlaceCase{"HomeTiles", homeTiles},
                                         SymbolPlaceCase{"WelcomeMark", welcomeMark}),
                         [](const testing::TestParamInfo<SymbolPlaceCase> &info) { return info.param.name; });
