# Project-wide compiler settings and the helpers every folder uses.

set(TOLVAR_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TOLVAR_WERROR)
  list(APPEND TOLVAR_WARNINGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${TOLVAR_WARNINGS}>")

if(TOLVAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TOLVAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOLVAR_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# tolvar_add_test(<name> SOURCES ... LIBS ... [DEPENDS ...] [DEFINITIONS ...] [MAIN <library>]): one GoogleTest
# program, its cases run one by one by CTest on Qt's offscreen platform. Its main() is the shared one of
# tests/support (TestMain.cpp), from tolvar_test_main unless MAIN names another build of it. DEPENDS names the
# programs the tests start, built before them; DEFINITIONS are compiled into the tests (paths of those programs
# and of install scripts). No test program is made in the fuzz build.
function(tolvar_add_test name)
  cmake_parse_arguments(T "" "MAIN" "SOURCES;LIBS;DEPENDS;DEFINITIONS" ${ARGN})
  if(TOLVAR_FUZZ)
    return()
  endif()
  if(NOT T_MAIN)
    set(T_MAIN tolvar_test_main)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Qt6::Test tolvar_test_support
                                        ${T_MAIN})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
               TIMEOUT 120)
endfunction()

# tolvar_add_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target, built only with TOLVAR_FUZZ.
function(tolvar_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(TOLVAR_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY TOLVAR_FUZZERS ${name})
  endif()
endfunction()

# tolvar_forbid_widgets(<target>): the target must not include a Qt Widgets header. It does not link Qt Widgets,
# which keeps out <QWidget>; the folder put first on its include path stops <QtWidgets/...> too.
function(tolvar_forbid_widgets target)
  target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/no_widgets)
endfunction()
