# Every third-party library the project links, found once here so each folder's
# CMakeLists only names the targets it uses.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Concurrent PrintSupport Svg Multimedia MultimediaWidgets)
find_package(OpenSSL 3 REQUIRED)
# Passwords live in the desktop's keyring (Secret Service through libsecret, loaded at run time).
find_package(Qt6Keychain REQUIRED)
find_package(PkgConfig REQUIRED)
# Export rendering (Lanczos resampling, the unsharp mask), resizing of RAW renderings, and
# photo analysis: picture descriptors and the networks that find faces.
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc dnn)

pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw_r)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(LIBWEBP REQUIRED IMPORTED_TARGET libwebp libwebpmux)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-unix-2.0)
pkg_check_modules(TRACKER REQUIRED IMPORTED_TARGET tracker-sparql-3.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-unix-2.0)
pkg_check_modules(LIBPLIST REQUIRED IMPORTED_TARGET libplist-2.0)
# face landmarks (FaceLandmarks)
pkg_check_modules(DLIB REQUIRED IMPORTED_TARGET dlib-1)
# words read in photos (TextReader)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract)
