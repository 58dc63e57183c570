# The Debian package (scripts/package.sh, through CPack): the program in /usr/bin, its
# modules in /usr/lib/korvelo, its resources and models in /usr/share/korvelo, and the
# desktop's files in their places (Korvelo/CMakeLists.txt installs them).
#
# Its dependencies: what dpkg-shlibdeps finds the program and its modules linking, the
# libraries the program loads by name on first use (their stand-ins' files, which it does
# not link: cmake/PackageDependencies.cmake.in), and what it runs or loads without linking.
include(GNUInstallDirs)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvelo)
set(CPACK_PACKAGE_VERSION ${KORVELO_VERSION})
set(CPACK_PACKAGE_VENDOR Korvelo)
set(CPACK_PACKAGE_CONTACT "Korvelo <support@korvelo.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workbench for event and wedding photographers")
set(CPACK_PACKAGE_DESCRIPTION "Korvelo copies memory cards into dated project folders with a verified
copy and a backup copy, shows the frames on a fast contact sheet for
culling, writes IPTC and XMP metadata, and exports, mails and uploads the
picks.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://korvelo.app)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(korvelo_run_dependencies
  # the display's platform plug-ins, and the SVG icons' and the photo formats' plug-ins
  qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins
  # the icon theme the bars draw their symbols from when the desktop names none
  adwaita-icon-theme
  # the words read in photos (English) and the face landmarks' model
  tesseract-ocr-eng libdlib-data
  # the matrix products of grouping faces into people
  libopenblas0-pthread
  # the videos Qt Multimedia plays through GStreamer
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  # the desktop's keyring, which QtKeychain loads
  libsecret-1-0
  # the programs it runs: uploads and mail, SFTP, the desktop's mail composer, and the
  # bus call of the desktop entry's Space Saver action
  curl openssh-client xdg-utils libglib2.0-bin)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${korvelo_run_dependencies})
# the chimes' sounds, the desktop's search index, the hang log's stack samples
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sound-theme-freedesktop, tracker, gdb | elfutils")

get_property(KORVELO_LAZY_LIBRARY_FILES GLOBAL PROPERTY KORVELO_LAZY_LIBRARY_FILES)
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageDependencies.cmake.in ${CMAKE_BINARY_DIR}/PackageDependencies.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageDependencies.cmake)

# The copyright file and the package's change log, which Debian's policy asks of every
# package (the log compressed as it asks, without a time stamp).
set(KORVELO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/korvelo)
configure_file(${PROJECT_SOURCE_DIR}/resources/package/copyright.in ${CMAKE_BINARY_DIR}/Package/copyright @ONLY)
string(TIMESTAMP KORVELO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/resources/package/changelog.in ${CMAKE_BINARY_DIR}/Package/changelog @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/Package/copyright DESTINATION ${KORVELO_DOC_DIR})
install(CODE "execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/Package/changelog
  OUTPUT_FILE ${CMAKE_BINARY_DIR}/Package/changelog.gz COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${CMAKE_BINARY_DIR}/Package/changelog.gz DESTINATION ${KORVELO_DOC_DIR})

include(CPack)
