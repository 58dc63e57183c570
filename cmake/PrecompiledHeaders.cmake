# Precompiled headers of Qt and the standard library, one set per target, for builds that
# compile everything from nothing (a fresh clone without ccache). GCC writes a different
# .gch each time it builds one and ccache hashes the .gch into the key of every object that
# uses it, so in a fresh build directory every object would miss the cache: a build
# through ccache goes without them.
if(CCACHE_PROGRAM AND KORVELO_CCACHE)
  set(korvelo_pch_default OFF)
else()
  set(korvelo_pch_default ON)
endif()
option(KORVELO_PRECOMPILED_HEADERS "Precompile Qt's and the standard library's headers per target"
  ${korvelo_pch_default})

set(KORVELO_PCH_CORE
  <algorithm> <functional> <memory> <mutex> <optional> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QSet>
  <QString> <QStringList>)
set(KORVELO_PCH_GUI <QColor> <QImage>)
set(KORVELO_PCH_WIDGETS <QBoxLayout> <QLabel> <QPainter> <QPointer> <QPushButton> <QTimer> <QWidget>)
set(KORVELO_PCH_TESTS <gtest/gtest.h> <QTemporaryDir> <QTest>)

function(korvelo_precompile_headers target)
  if(KORVELO_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
