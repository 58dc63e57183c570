# Precompiled headers of Qt and the standard library, one set per target. They work through
# ccache too (cmake/BuildSpeed.cmake sets what it needs), so they are on by default.
option(KORVELO_PRECOMPILED_HEADERS "Precompile Qt's and the standard library's headers per target" ON)

set(KORVELO_PCH_CORE
  <algorithm> <functional> <memory> <mutex> <optional> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QSet>
  <QString> <QStringList>)
set(KORVELO_PCH_GUI <QColor> <QImage>)
set(KORVELO_PCH_WIDGETS <QBoxLayout> <QCheckBox> <QComboBox> <QLabel> <QLineEdit> <QMainWindow> <QMenu>
  <QPainter> <QPainterPath> <QPointer> <QPushButton> <QThreadPool> <QTimer> <QToolButton> <QWidget>)
set(KORVELO_PCH_TESTS <gtest/gtest.h> <QTemporaryDir> <QTest>)

function(korvelo_precompile_headers target)
  if(KORVELO_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
