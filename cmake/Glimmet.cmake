# Shared helpers so every subsystem's CMakeLists stays a few lines long.

set(GLIMMET_WARNINGS -Wall -Wextra -Wpedantic -Werror)

# Adds every child folder of the current source folder that has a CMakeLists.txt, in name order,
# so a new subsystem needs no edit of a shared file.
function(glimmet_add_children)
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# glimmet_library(NAME SOURCES ... LIBS ...): a static library of our own code, includable as <subsystem/File.h>.
function(glimmet_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(${name} PRIVATE ${GLIMMET_WARNINGS})
    # Coverage for libFuzzer to steer by; the test binaries link the sanitizer runtime's empty hooks.
    if(GLIMMET_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# glimmet_test(NAME SOURCES ... LIBS ... [WRAPPER script] [LABELS ...] [TIMEOUT s]): one GoogleTest binary run by CTest.
# WRAPPER names a script under tests/support that starts what the test needs (a display, D-Bus, a daemon)
# and runs the binary inside it.
function(glimmet_test name)
    cmake_parse_arguments(ARG "" "WRAPPER;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${GLIMMET_WARNINGS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${name} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} glimmet_test_support GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        GLIMMET_SOURCE_DIR="${PROJECT_SOURCE_DIR}" GLIMMET_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(ARG_WRAPPER)
        add_test(NAME ${name} COMMAND "${PROJECT_SOURCE_DIR}/tests/support/${ARG_WRAPPER}" $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # 77: a wrapper that cannot run here (no root for a private daemon) reports the test skipped.
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;AVAHI_COMPAT_NOWARN=1;GLIMMET_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# glimmet_benchmark(NAME SOURCES ... LIBS ...): a Google Benchmark binary; built, never run by the tests.
function(glimmet_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${GLIMMET_WARNINGS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
