# What keeps the build fast as the code grows: the compiler cache, a fast
# linker, and precompiled headers for the targets that include Qt and for the
# tests. Precompiled headers hold only headers from outside the project, so
# that touching a project header never rebuilds them.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Without these ccache never hits on a file compiled with a precompiled
  # header (the header's macros and its fresh time stamp would be refused).
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
endif()

# lld links the test programs several times faster than the default linker.
find_program(KORVI_LLD ld.lld)
if(KORVI_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(KORVI_PCH_STD
  <algorithm> <cmath> <filesystem> <fstream> <functional> <map> <memory> <optional>
  <sstream> <string> <vector>)
set(KORVI_PCH_QT
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QHBoxLayout>
  <QImage> <QLabel> <QLineEdit> <QListWidget> <QPainter> <QPrinter> <QProgressBar>
  <QPushButton> <QTextCursor> <QTextDocument> <QTextEdit> <QVBoxLayout> <QWidget>)
set(KORVI_PCH_TEST <gtest/gtest.h> <gmock/gmock.h> <random>)

# Precompiled headers of a target that links Qt.
function(korvi_precompile_qt target)
  target_precompile_headers(${target} PRIVATE ${KORVI_PCH_STD} ${KORVI_PCH_QT})
endfunction()
