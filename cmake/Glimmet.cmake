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
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/bench")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# glimmet_fuzz(NAME SOURCES ... LIBS ... CORPUS folder [DICT file]): a libFuzzer target of a reader of outside input,
# built only by Clang in the sanitize build (GLIMMET_FUZZ), and a CTest test that replays every file of
# its seed corpus once, so each sanitize run checks the seeds in seconds. scripts/fuzz.sh NAME SECONDS
# runs it for longer.
#
# To add one: fuzz/<subsystem>/<Name>Fuzz.cpp defines LLVMFuzzerTestOneInput and checks what the reader
# promises with FUZZ_CHECK (fuzz/support/Fuzz.h): a decode fails cleanly, or re-encodes to the same
# value; files go only into FuzzFolder (fuzz/support/FuzzFolder.h), which HOME, the XDG folders and TMPDIR
# point into. fuzz/<subsystem>/CMakeLists.txt calls glimmet_fuzz(<name>_fuzz ... CORPUS corpus/<name>);
# the seeds (a few small files) come from scripts/make-fuzz-corpus.sh, which keeps what the tests write.
# DICT names a libFuzzer dictionary of the format's keys: Qt's parsers are not instrumented, so the
# fuzzer cannot find a key name on its own.
function(glimmet_fuzz name)
    cmake_parse_arguments(ARG "" "CORPUS;DICT" "SOURCES;LIBS" ${ARGN})
    if(NOT GLIMMET_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${GLIMMET_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    get_filename_component(corpus "${ARG_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT IS_DIRECTORY "${corpus}")
        message(FATAL_ERROR "glimmet_fuzz(${name}): no seed corpus at ${corpus}")
    endif()
    # -runs=0 runs every seed once and stops; a crash or a failed check leaves its input in the build's
    # fuzz folder, never in the tree.
    set(artifacts "${CMAKE_CURRENT_BINARY_DIR}/${name}-artifacts")
    file(MAKE_DIRECTORY "${artifacts}")
    add_test(NAME ${name} COMMAND ${name} -runs=0 -artifact_prefix=${artifacts}/ "${corpus}")
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz WORKING_DIRECTORY "${artifacts}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set(dict "")
    if(ARG_DICT)
        get_filename_component(dict "${ARG_DICT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    # For scripts/fuzz.sh: the binary, where its seeds live and its dictionary.
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/fuzz-targets/${name}"
        CONTENT "$<TARGET_FILE:${name}>\n${corpus}\n${dict}\n")
endfunction()
