# Build helpers shared by every directory.
#
# Two kinds of code:
#   PORTABLE  plain g++, tested natively (and again under ASan/UBSan);
#   WIN32     compiled and linked by Wine's wineg++ as Winelib code, run by wine64.
# Third-party headers (png.h, jpeglib.h, tiffio.h, zlib.h, FreeType, libexif) must never
# be compiled with Wine's Windows defines: Win32 targets get cmake/poison first on their
# include path, whose copies of those headers stop the build with an #error.

find_program(STELVO_WINEGXX NAMES wineg++-stable wineg++ PATHS /usr/lib/wine)
find_program(STELVO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(STELVO_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)

set(STELVO_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(STELVO_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# stelvo_target(<name> PORTABLE|WIN32): applies the kind's flags to a target made by
# add_library or add_executable.
function(stelvo_target name kind)
  target_compile_options(${name} PRIVATE ${STELVO_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(kind STREQUAL "PORTABLE")
    if(STELVO_SANITIZE)
      target_compile_options(${name} PRIVATE ${STELVO_SAN_FLAGS})
      target_link_options(${name} PUBLIC ${STELVO_SAN_FLAGS})
    endif()
  elseif(kind STREQUAL "WIN32")
    if(NOT STELVO_WIN32)
      message(FATAL_ERROR "Win32 target ${name} in a build without Win32 code")
    endif()
    set(wrap ${PROJECT_SOURCE_DIR}/scripts/winecxx)
    set_target_properties(${name} PROPERTIES
      CXX_COMPILER_LAUNCHER ${wrap} C_COMPILER_LAUNCHER ${wrap}
      CXX_LINKER_LAUNCHER ${wrap} C_LINKER_LAUNCHER ${wrap})
    target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/poison)
    # Winelib programs are shared objects: all their code is -fPIC, never -fPIE.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE -fPIC)
    get_target_property(type ${name} TYPE)
    if(type STREQUAL "EXECUTABLE")
      # winegcc writes <name>.exe.so (the program) and <name>.exe (a launcher script).
      set_target_properties(${name} PROPERTIES SUFFIX ".exe")
    endif()
  else()
    message(FATAL_ERROR "stelvo_target: kind must be PORTABLE or WIN32")
  endif()
endfunction()

# stelvo_library(<name> PORTABLE|WIN32 SOURCES ... [DEPS ...] [WHOLE])
# WHOLE links the objects themselves into every program, for code that nothing names
# directly (a module found through a weak reference): Wine's winebuild sees the Win32
# imports only of objects it is given, not of archive members pulled in by -u.
function(stelvo_library name kind)
  cmake_parse_arguments(A "WHOLE" "" "SOURCES;DEPS" ${ARGN})
  if(kind STREQUAL "WIN32" AND NOT STELVO_WIN32)
    return()
  endif()
  if(A_WHOLE)
    add_library(${name} OBJECT ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  stelvo_target(${name} ${kind})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# stelvo_executable(<name> PORTABLE|WIN32 SOURCES ... [DEPS ...] [GUI])
function(stelvo_executable name kind)
  cmake_parse_arguments(A "GUI" "" "SOURCES;DEPS" ${ARGN})
  if(kind STREQUAL "WIN32" AND NOT STELVO_WIN32)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  stelvo_target(${name} ${kind})
  if(A_DEPS)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
  endif()
  if(kind STREQUAL "WIN32" AND A_GUI)
    target_link_options(${name} PRIVATE -mwindows)
  endif()
endfunction()

# A test program in which a test skipped itself (GTEST_SKIP) and none failed exits with this
# status (tests/support/gtest_status.h); ctest reports it as skipped, never as passed. Every
# test that runs a GoogleTest program sets it as its SKIP_RETURN_CODE.
set(STELVO_SKIP_CODE 77)

# The entry of native test programs (tests/support/gtest_main.cpp), made by its first user.
function(stelvo_gtest_main)
  if(NOT TARGET stelvo_gtest_main)
    add_library(stelvo_gtest_main OBJECT ${PROJECT_SOURCE_DIR}/tests/support/gtest_main.cpp)
    stelvo_target(stelvo_gtest_main PORTABLE)
    target_link_libraries(stelvo_gtest_main PUBLIC GTest::gtest)
  endif()
endfunction()

# stelvo_test(<name> NATIVE|WINE SOURCES ... [DEPS ...] [TIMEOUT s] [ARGS ...])
# A GoogleTest program run by ctest with the label "native" or "wine".
# NATIVE tests run in the plain and in the sanitizer build. WINE tests run under wine64
# in the build's own prefix, on the harness's Xvfb display.
function(stelvo_test name kind)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;ARGS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(kind STREQUAL "NATIVE")
    stelvo_gtest_main()
    add_executable(${name} ${A_SOURCES})
    stelvo_target(${name} PORTABLE)
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock stelvo_gtest_main)
    add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS native TIMEOUT ${A_TIMEOUT}
      SKIP_RETURN_CODE ${STELVO_SKIP_CODE}
      ENVIRONMENT "STELVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
  elseif(kind STREQUAL "WINE")
    if(NOT STELVO_WIN32)
      return()
    endif()
    add_executable(${name} ${A_SOURCES})
    stelvo_target(${name} WIN32)
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock stelvo_wine_gtest_main)
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:${name}>.so ${A_ARGS})
    # One desktop for all: Wine tests take turns on it, so focus, modal loops and
    # screenshots of one test never meet another's windows.
    set_tests_properties(${name} PROPERTIES LABELS wine TIMEOUT ${A_TIMEOUT} FIXTURES_REQUIRED wine
      RESOURCE_LOCK wine_desktop SKIP_RETURN_CODE ${STELVO_SKIP_CODE}
      ENVIRONMENT "STELVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};STELVO_BUILD_DIR=${PROJECT_BINARY_DIR}")
  else()
    message(FATAL_ERROR "stelvo_test: kind must be NATIVE or WINE")
  endif()
endfunction()

# stelvo_benchmark(<name> PORTABLE|WIN32 SOURCES ... [DEPS ...])
# A Google Benchmark program: built with everything, run by scripts/bench, not by ctest.
function(stelvo_benchmark name kind)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(STELVO_SANITIZE OR (kind STREQUAL "WIN32" AND NOT STELVO_WIN32))
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  stelvo_target(${name} ${kind})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  if(kind STREQUAL "PORTABLE")
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
  set_property(GLOBAL APPEND PROPERTY STELVO_BENCHMARKS ${name})
endfunction()
