# Compiler flags and the helper functions every module and test folder uses.

add_library(vx_flags INTERFACE)
target_compile_options(vx_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wshadow -Wconversion -Wimplicit-fallthrough -Wformat-security>
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
target_compile_definitions(vx_flags INTERFACE VX_VERSION_TEXT="${VX_VERSION}")

if(WIN32)
  # XP is the oldest target: declarations up to Vista are visible (for the run-time resolved
  # calls), and the import check in the tests keeps newer functions out of the import table.
  target_compile_definitions(vx_flags INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0600 WINVER=0x0600 _WIN32_IE=0x0600)
  target_compile_options(vx_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-municode>)
  # The setup program is downloaded by every user: code for size, as small as the compiler makes it
  # (after the build type's -O level, so it wins; the decoder, the one hot loop, says otherwise), one section per function and object so the link can drop what nothing calls, and
  # no unwind tables - the code is built without exceptions and nothing unwinds through it.
  set(vx_size_flags -Oz -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -fno-unwind-tables
    -mpreferred-stack-boundary=2 -finline-limit=8)
  target_compile_options(vx_flags INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:${vx_size_flags}>")
  # Nothing asks an object for its type at run time: no type descriptions for the classes.
  target_compile_options(vx_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
  # No private variants of functions specialised for one file's callers (".isra" and ".constprop"
  # clones): they are never shared between files, so the library's string members, instantiated in
  # every file, came back as a dozen private copies each.
  target_compile_options(vx_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-fno-ipa-sra -fno-ipa-cp-clone -fno-declone-ctor-dtor>)
  # How the C++ library headers are used: strings instantiated in the program, msvcrt's printf.
  target_compile_options(vx_flags INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/src/log/cxx_library_config.h>")
  target_link_options(vx_flags INTERFACE -municode -static -static-libgcc -static-libstdc++)
  # Link-time optimisation for the programs that ship (vx_link_time_optimise below). The module
  # libraries carry the compiler's intermediate code beside their machine code ("fat" objects):
  # the shipped programs are optimised as a whole from the former, every other link (tests,
  # stand-ins, benchmarks) takes the machine code as it is and stays fast (-fno-lto; without it
  # the linker would optimise every test program as a whole too). The options each file was
  # compiled with travel with its functions, so the decoder keeps its own.
  set(VX_LTO_COMPILE_FLAGS -flto -ffat-lto-objects)
  set(VX_LTO_LINK_FLAGS -flto=1 -flto-partition=one ${vx_size_flags})
  target_link_options(vx_flags INTERFACE "$<IF:$<BOOL:$<TARGET_PROPERTY:VX_LTO>>,${VX_LTO_LINK_FLAGS},-fno-lto>")
elseif(VX_TREE STREQUAL "asan")
  # fuzzer-no-link: the library code carries coverage instrumentation too, so every fuzzer gets
  # coverage feedback from the code it calls, not just from its own file.
  target_compile_options(vx_flags INTERFACE -g -O1 -fsanitize=address,undefined,fuzzer-no-link
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vx_flags INTERFACE -fsanitize=address,undefined)
else()
  target_compile_options(vx_flags INTERFACE -O2)
endif()

# vx_module(NAME name [SOURCES ...] [WIN_SOURCES ...] [LINKS module ...])
# One static library per module, vx_<name>. SOURCES need no Windows header and build in every
# tree; WIN_SOURCES build only for Windows. LINKS names the modules of lower layers this one uses:
# the include-direction check (tools/check-layers.py) holds every #include against that list, so
# the list is the module's whole permission. A module without sources in a tree is an interface
# library that only passes its links on.
set_property(GLOBAL PROPERTY VX_MODULE_LINKS "")
set_property(GLOBAL PROPERTY VX_MODULES "")
function(vx_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;WIN_SOURCES;LINKS" ${ARGN})
  set(sources ${M_SOURCES})
  if(WIN32)
    list(APPEND sources ${M_WIN_SOURCES})
  endif()
  set(links vx_flags)
  foreach(module ${M_LINKS})
    list(APPEND links vx_${module})
  endforeach()
  if(sources)
    add_library(vx_${M_NAME} STATIC ${sources})
    target_compile_options(vx_${M_NAME} PRIVATE ${VX_LTO_COMPILE_FLAGS})
    target_include_directories(vx_${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(vx_${M_NAME} PUBLIC ${links})
  else()
    add_library(vx_${M_NAME} INTERFACE)
    target_include_directories(vx_${M_NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(vx_${M_NAME} INTERFACE ${links})
  endif()
  string(REPLACE ";" "," link_text "${M_LINKS}")
  set_property(GLOBAL APPEND PROPERTY VX_MODULE_LINKS "${M_NAME}:${link_text}")
  set_property(GLOBAL APPEND PROPERTY VX_MODULES vx_${M_NAME})
endfunction()

# vx_test(NAME name [PURE] SOURCES ... [LIBS ...] [ARGS ...])
# PURE tests need no Windows header and also run natively under the sanitizers; the others
# build only in the win32 tree and run under Wine (the toolchain's emulator).
function(vx_test)
  cmake_parse_arguments(T "PURE" "NAME" "SOURCES;LIBS;ARGS" ${ARGN})
  if(VX_TREE STREQUAL "host")
    return()
  endif()
  if(NOT WIN32 AND NOT T_PURE)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(WIN32)
    target_link_libraries(${T_NAME} PRIVATE vx_all gtest gmock ${T_LIBS})
    target_sources(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/gtest_wmain.cpp)
  else()
    target_link_libraries(${T_NAME} PRIVATE vx_all GTest::gtest_main ${T_LIBS})
  endif()
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600
    ENVIRONMENT "VX_SOURCE_DIR=${CMAKE_SOURCE_DIR};VX_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# vx_fuzzer(NAME name SOURCES ... SEEDS dir [SECONDS n])
# A libFuzzer target (asan tree only); the test runs it for a bounded time from its seed corpus.
function(vx_fuzzer)
  cmake_parse_arguments(F "" "NAME;SEEDS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT VX_TREE STREQUAL "asan")
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 30)
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE vx_all ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${F_NAME})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${F_NAME}
    COMMAND ${F_NAME} -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${work} ${F_SEEDS})
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 300 LABELS fuzz)
endfunction()

# vx_add_resources(target): links the setup program's resources (manifest, icon, logo, version,
# string table) into an executable, so tests that read the string table see the real texts.
function(vx_add_resources target)
  if(NOT WIN32)
    return()
  endif()
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/res/setup.rc)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/src/res ${CMAKE_SOURCE_DIR}/src/res)
  add_dependencies(${target} vx_artwork)
  # The script names its data files only as resources: a change to them rebuilds it all the same.
  set(art ${CMAKE_BINARY_DIR}/src/res)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/res/setup.rc TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS "${art}/app.ico;${art}/logo.png;${art}/help.deflate")
endfunction()

# vx_merge_small_sections(target)
# Links target with the toolchain's default script changed so that the run-time's thread-local
# template and start-up tables live in .data instead of two sections of their own (a kilobyte of
# file padding for 56 bytes) and without the unwind tables of the prebuilt objects (see
# tools/merge-small-sections.py). The script is made from the linker in use whenever the tree is
# configured, and the tree is configured again when the tool changes; the file is only rewritten
# when its text changes, so an unchanged script relinks nothing.
function(vx_merge_small_sections target)
  set(script ${CMAKE_BINARY_DIR}/link/merged-sections.x)
  get_property(made GLOBAL PROPERTY VX_MERGED_SECTIONS_MADE)
  if(NOT made)
    set(tool ${CMAKE_SOURCE_DIR}/tools/merge-small-sections.py)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/link)
    execute_process(COMMAND python3 ${tool} ${CMAKE_LINKER} ${script}.new RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Could not make the linker script ${script}")
    endif()
    configure_file(${script}.new ${script} COPYONLY)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tool})
    set_property(GLOBAL PROPERTY VX_MERGED_SECTIONS_MADE ON)
  endif()
  target_link_options(${target} PRIVATE -Wl,-T,${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# vx_compact_manifest(source output)
# Writes the application manifest source (in the calling folder, @VARIABLES@ filled in) to output
# without its comments, description and indentation: it goes into the program as it is.
function(vx_compact_manifest source output)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${source} manifest)
  string(CONFIGURE "${manifest}" manifest @ONLY)
  string(REGEX REPLACE "<!--[^>]*-->" "" manifest "${manifest}")
  string(REGEX REPLACE "[ \t\r\n]*<description>[^<]*</description>" "" manifest "${manifest}")
  string(REGEX REPLACE ">[ \t\r\n]+<" "><" manifest "${manifest}")
  string(REGEX REPLACE "[ \t\r\n]+" " " manifest "${manifest}")
  file(GENERATE OUTPUT ${output} CONTENT "${manifest}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# vx_link_time_optimise(target)
# Links target, one of the programs that ship, optimised as a whole from the intermediate code of
# its own sources and of the module libraries (see VX_LTO_COMPILE_FLAGS above): calls into other
# files are inlined or made with register arguments, and what no caller uses goes.
function(vx_link_time_optimise target)
  target_compile_options(${target} PRIVATE ${VX_LTO_COMPILE_FLAGS})
  set_target_properties(${target} PROPERTIES VX_LTO ON)
endfunction()
