# Precompiled headers (GCC): the standard library, GoogleTest and Qt's widget headers take half the
# compile time of a test or window file (more in the unoptimised sanitizer builds), so each kind of
# target parses them once. The first target of a kind compiles the header; the others of that kind,
# built with the same flags, reuse it. Clang builds (fuzzing, coverage) go without.
option(TAVRIN_PRECOMPILED_HEADERS "Precompile the common standard, GoogleTest and Qt headers (GCC)" ON)

set(TAVRIN_PCH_core <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory>
    <mutex> <optional> <set> <span> <string> <string_view> <thread> <utility> <vector>)
set(TAVRIN_PCH_qt ${TAVRIN_PCH_core} <QApplication> <QComboBox> <QKeyEvent> <QLabel> <QLineEdit> <QMenu>
    <QMouseEvent> <QObject> <QPainter> <QPixmap> <QPointer> <QString> <QTimer> <QWidget>)
set(TAVRIN_PCH_test ${TAVRIN_PCH_core} <gtest/gtest.h>)
set(TAVRIN_PCH_app_test ${TAVRIN_PCH_qt} <gtest/gtest.h>)
set(TAVRIN_PCH_ui_test ${TAVRIN_PCH_app_test})

# tavrin_precompile(TARGET KIND): KIND is core (standard C++ libraries), qt (Qt libraries), test
# (test programs without Qt), app_test (test programs over the program) or ui_test (over the
# skinned windows alone). Targets of one kind must share their compile flags (position-independent
# code, optimisation, sanitizers) and the macros of the first, which GCC checks.
function(tavrin_precompile target kind)
  if(NOT TAVRIN_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  get_property(owner GLOBAL PROPERTY TAVRIN_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${TAVRIN_PCH_${kind}})
    set_property(GLOBAL PROPERTY TAVRIN_PCH_OWNER_${kind} ${target})
  endif()
endfunction()
