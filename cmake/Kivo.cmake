# Shared build helpers: every library, test and tool goes through these so that warnings,
# sanitizers and the test environment stay the same everywhere.

add_library(kivo_options INTERFACE)
target_compile_definitions(kivo_options INTERFACE
    QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
# Flags in the style the compiler reads: MSVC's (cl and clang-cl) on Windows, GCC's elsewhere.
if(MSVC)
    # /Zc:__cplusplus so that Qt sees C++20; /utf-8 for the Spanish texts in the sources.
    target_compile_options(kivo_options INTERFACE /W4 /permissive- /utf-8 /Zc:__cplusplus)
    if(KIVO_WERROR)
        target_compile_options(kivo_options INTERFACE /WX)
    endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(kivo_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(KIVO_WERROR)
        target_compile_options(kivo_options INTERFACE -Werror)
    endif()
endif()
if(KIVO_SANITIZE)
    if(MSVC OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "KIVO_SANITIZE needs GCC or Clang (address and undefined-behaviour sanitizers)")
    endif()
    target_compile_options(kivo_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(kivo_options INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled headers (off by default): the Qt, JSON and coroutine headers that nearly every
# translation unit reads, parsed once per build (cmake/pch). Every target reuses the one header of its
# kind, so the build makes two: the product's and the tests'. Off, because a 190 MB header costs about
# what it saves in a cold build here, and ccache hashes it for every file: each checkout (a worktree,
# CI's fresh clone) builds a header of its own bytes, so with it no file hits the cache made by
# another checkout.
option(KIVO_PCH "Shared precompiled headers" OFF)
add_library(kivo_pch_deps INTERFACE)
target_link_libraries(kivo_pch_deps INTERFACE kivo_options Qt6::Widgets Qt6::Network QCoro6::Core QCoro6::Network
    nlohmann_json::nlohmann_json)
if(KIVO_PCH)
    add_library(kivo_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
    target_link_libraries(kivo_pch PUBLIC kivo_pch_deps)
    target_precompile_headers(kivo_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/Product.h)
endif()

# kivo_use_pch(TARGET [TESTS]): the target reads the product's precompiled header, or with TESTS the
# one that adds the test frameworks (made by kivo_tests_pch()).
function(kivo_use_pch target)
    cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
    target_link_libraries(${target} PRIVATE kivo_pch_deps)
    if(NOT KIVO_PCH)
        return()
    endif()
    if(ARG_TESTS)
        set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM kivo_pch_tests)
    else()
        set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM kivo_pch)
    endif()
endfunction()

# kivo_tests_pch(): the tests' precompiled header, once GoogleTest and Qt Test are found.
function(kivo_tests_pch)
    if(KIVO_PCH)
        add_library(kivo_pch_tests STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
        target_link_libraries(kivo_pch_tests PUBLIC kivo_pch_deps GTest::gmock GTest::gtest Qt6::Test)
        target_precompile_headers(kivo_pch_tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/Tests.h)
    endif()
endfunction()

# lld links the hundred-odd programs of a build several times faster than the system's default linker.
option(KIVO_LLD "Link with lld where the compiler can" ON)
if(KIVO_LLD AND NOT MSVC)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld KIVO_HAVE_LLD)
    if(KIVO_HAVE_LLD)
        target_link_options(kivo_options INTERFACE -fuse-ld=lld)
    endif()
endif()

# Unity builds: a library's sources compiled several to a file, so that the Qt headers, which are
# most of the time a file takes, are parsed once for several. CMake's own unity files name every
# source by its absolute path, so no two checkouts would share a compiler cache entry; these name
# them relative to the build folder, the same bytes in every checkout.
option(KIVO_UNITY "Compile each library's sources several to a file" OFF)
set(KIVO_UNITY_BATCH 8 CACHE STRING "Sources a unity file takes")
# Each function in a section of its own where the client is linked in its start-up's order (src/
# CMakeLists.txt): otherwise a function of the list brings the code of its whole file along.
if(KIVO_LLD AND KIVO_HAVE_LLD AND NOT KIVO_UNITY)
    target_compile_options(kivo_options INTERFACE -ffunction-sections)
endif()

# kivo_unity(TARGET): replaces the target's .cpp files by unity files that include them. Deferred to
# the end of the folder, whose CMakeLists may still take sources out of the target. Left alone: a
# file that includes its own moc output (automoc looks for the include in the file it compiles), and
# one that defines main (a library's main is taken only by programs without one of their own).
function(kivo_unity target)
    get_target_property(sources ${target} SOURCES)
    set(kept)
    set(batched)
    set(unity)
    foreach(source ${sources})
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(source MATCHES "\\.cpp$")
            file(STRINGS ${source} alone REGEX "^#include \".*\\.moc\"|^int main\\(")
            if(NOT alone)
                list(APPEND batched ${source})
                continue()
            endif()
        endif()
        list(APPEND kept ${source})
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
        return()
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
    set(index 0)
    set(taken 0)
    set(content "")
    foreach(source ${batched})
        file(RELATIVE_PATH relative ${dir} ${source})
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR taken "${taken} + 1")
        if(taken EQUAL KIVO_UNITY_BATCH)
            file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${content}" @ONLY)
            list(APPEND unity ${dir}/unity_${index}.cpp)
            math(EXPR index "${index} + 1")
            set(taken 0)
            set(content "")
        endif()
    endforeach()
    if(taken GREATER 0)
        file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${content}" @ONLY)
        list(APPEND unity ${dir}/unity_${index}.cpp)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A type of a file-private namespace inside an included file is what this warning is about;
        # each source was its own file, so it does not apply.
        set_source_files_properties(${unity} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    endif()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${unity})
endfunction()

# kivo_library(NAME [DEPS ...]): a static library of every source below the calling folder.
function(kivo_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(SORT sources)
    add_library(${name} STATIC ${sources})
    if(KIVO_UNITY)
        # The name is put into the call now: a deferred call reads its variables when it runs.
        cmake_language(EVAL CODE "cmake_language(DEFER CALL kivo_unity [[${name}]])")
    endif()
    # Automoc does not look again at a folder whose sources changed in an existing build (the ".moc"
    # of a new file is missing): a list of them, rewritten only when it changes, is a file it watches.
    list(JOIN sources "\n// " listed)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.h CONTENT "// ${listed}\n" @ONLY)
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.h)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC kivo_options ${ARG_DEPS})
    kivo_use_pch(${name})
endfunction()

# Tests see the same fonts on every machine: the ones scripts/setup installs, whatever else a machine
# has (another sans family changes every measured layout).
set(KIVO_TEST_FONTS ${CMAKE_BINARY_DIR}/test-fonts.conf)
file(WRITE ${KIVO_TEST_FONTS} "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/material-design-icons-iconfont</dir>
  <cachedir>${CMAKE_BINARY_DIR}/fontconfig-cache</cachedir>
  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>
</fontconfig>
")

# kivo_test(NAME SOURCES ... [DEPS ...] [TZ zone | ZONES zone...]): one GoogleTest program run by
# CTest offscreen. With ZONES the one program runs once per zone, as NAME_<zone> (letters kept, the
# rest "_"): the same compiled code checked under each.
function(kivo_test name)
    cmake_parse_arguments(ARG "" "TZ" "SOURCES;DEPS;ZONES" ${ARGN})
    if(NOT ARG_TZ)
        set(ARG_TZ "Europe/Madrid")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(KIVO_UNITY)
        kivo_unity(${name})
    endif()
    target_link_libraries(${name} PRIVATE kivo_options kivo_test_support ${ARG_DEPS} GTest::gmock GTest::gtest)
    kivo_use_pch(${name} TESTS)
    if(ARG_ZONES)
        foreach(zone ${ARG_ZONES})
            string(REGEX REPLACE "[^A-Za-z]" "_" tag ${zone})
            kivo_add_test(${name}_${tag} ${name} ${zone})
        endforeach()
    else()
        kivo_add_test(${name} ${name} ${ARG_TZ})
    endif()
endfunction()

function(kivo_add_test test program zone)
    add_test(NAME ${test} COMMAND ${program})
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=${zone};LANG=C.UTF-8;KIVO_ASSET_DIR=${PROJECT_SOURCE_DIR}/assets;FONTCONFIG_FILE=${KIVO_TEST_FONTS}"
        TIMEOUT 300)
endfunction()

# kivo_subdirectories(): adds every direct subfolder that has a CMakeLists.txt, so that a new area
# needs no edit of its parent.
function(kivo_subdirectories)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        get_filename_component(leaf ${child} NAME)
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT leaf IN_LIST ARG_EXCLUDE)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
