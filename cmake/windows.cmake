# The Windows build: the conversion core over the host's COM object model, in the add-in
# library vantrel-addin.dll, and a test host that loads it the way the word processor does.
# .docx files are not read here (the add-in edits the open document), so neither libzip nor
# pugixml is needed.

# md4c, the Markdown parser, is the release the Linux build links (Debian 12's libmd4c-dev),
# compiled here from Debian's source package: Debian ships no mingw build of it.
set(VANTREL_MD4C_VERSION 0.4.8)
set(VANTREL_MD4C_SOURCE_DIR ${CMAKE_SOURCE_DIR}/build/deps/md4c-${VANTREL_MD4C_VERSION}
    CACHE PATH "Unpacked md4c source for the Windows build (scripts/install-deps --windows)")
if(NOT EXISTS ${VANTREL_MD4C_SOURCE_DIR}/src/md4c.c)
  message(FATAL_ERROR "md4c's source is not in ${VANTREL_MD4C_SOURCE_DIR}: run "
    "scripts/install-deps --windows, which fetches and unpacks it there, or point "
    "VANTREL_MD4C_SOURCE_DIR at an unpacked md4c ${VANTREL_MD4C_VERSION}.")
endif()
# The version as md4c's own build states it, passed on as it does.
file(STRINGS ${VANTREL_MD4C_SOURCE_DIR}/CMakeLists.txt md4c_version_lines
     REGEX "^set\\(MD_VERSION_(MAJOR|MINOR|RELEASE) [0-9]+\\)")
foreach(line IN LISTS md4c_version_lines)
  string(REGEX MATCH "MD_VERSION_([A-Z]+) ([0-9]+)" _ "${line}")
  set(md4c_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
if(NOT "${md4c_MAJOR}.${md4c_MINOR}.${md4c_RELEASE}" STREQUAL VANTREL_MD4C_VERSION)
  message(FATAL_ERROR "${VANTREL_MD4C_SOURCE_DIR} holds md4c "
    "${md4c_MAJOR}.${md4c_MINOR}.${md4c_RELEASE}, not ${VANTREL_MD4C_VERSION}, the release "
    "the Linux build reads Markdown with: run scripts/install-deps --windows.")
endif()
set(md4c_src ${VANTREL_MD4C_SOURCE_DIR}/src)
# The parser and its HTML renderer, static as md4c's own build makes them on Windows;
# UTF-8 throughout (never MD4C_USE_UTF16: the core hands it UTF-8).
add_library(vantrel_md4c STATIC ${md4c_src}/md4c.c ${md4c_src}/entity.c ${md4c_src}/md4c-html.c)
target_compile_definitions(vantrel_md4c PRIVATE MD_VERSION_MAJOR=${md4c_MAJOR}
  MD_VERSION_MINOR=${md4c_MINOR} MD_VERSION_RELEASE=${md4c_RELEASE} $<$<CONFIG:Debug>:DEBUG>)
set_source_files_properties(${md4c_src}/md4c.c PROPERTIES COMPILE_DEFINITIONS MD4C_USE_UTF8)
# Its headers as a system's: our warnings (and -Werror) are for our code.
target_include_directories(vantrel_md4c SYSTEM PUBLIC ${md4c_src})

file(GLOB_RECURSE WIN_CORE_SOURCES CONFIGURE_DEPENDS
  src/host/*.cpp src/model/*.cpp src/dialog/*.cpp src/convert/*.cpp src/addin/*.cpp)
# The library's own entry points and windows go into the DLL only.
list(FILTER WIN_CORE_SOURCES EXCLUDE REGEX "/addin/win/")
# No highlighting library builds for Windows here: the add-in leaves code uncoloured.
list(FILTER WIN_CORE_SOURCES EXCLUDE REGEX "/highlight_(ksyntax|loader)\\.cpp$")
file(GLOB WIN_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/win/*.cpp)
# What the locale layer builds on the platform's own services is the same everywhere.
list(APPEND WIN_PLATFORM_SOURCES src/platform/locale_shared.cpp)
file(GLOB WIN_COM_HOST_SOURCES CONFIGURE_DEPENDS src/host_com/*.cpp)
add_library(vantrel_core_win STATIC ${WIN_CORE_SOURCES} ${WIN_PLATFORM_SOURCES}
  ${WIN_COM_HOST_SOURCES})
target_include_directories(vantrel_core_win PUBLIC src)
target_compile_definitions(vantrel_core_win PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0601)
# GCC 12 sees overlapping copies in inlined std::u16string code that cannot happen.
target_compile_options(vantrel_core_win PUBLIC -Wno-restrict)
target_link_libraries(vantrel_core_win PUBLIC vantrel_md4c wininet ole32 oleaut32 uuid user32 gdi32 advapi32)

# One self-contained DLL: the word processor's machine has no mingw runtime.
set(VANTREL_WIN_STATIC -static -static-libgcc -static-libstdc++)

file(GLOB ADDIN_SOURCES CONFIGURE_DEPENDS src/addin/win/*.cpp)
if(ADDIN_SOURCES)
  add_library(vantrel-addin SHARED ${ADDIN_SOURCES} src/addin/win/vantrel-addin.rc
    src/addin/win/vantrel-addin.def)
  set_target_properties(vantrel-addin PROPERTIES PREFIX "" OUTPUT_NAME vantrel-addin)
  target_link_libraries(vantrel-addin PRIVATE vantrel_core_win comctl32)
  target_link_options(vantrel-addin PRIVATE ${VANTREL_WIN_STATIC})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The x86 entry points are __stdcall (decorated "@n"); the library exports them by their
    # plain names, as regsvr32 and COM look them up.
    target_link_options(vantrel-addin PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
endif()

file(GLOB WIN_TEST_SOURCES CONFIGURE_DEPENDS tests/win/*.cpp)
if(WIN_TEST_SOURCES)
  add_executable(vantrel_win_tests ${WIN_TEST_SOURCES} tests/support/fixture.cpp
                                 tests/support/list_numbers.cpp)
  target_include_directories(vantrel_win_tests PRIVATE tests)
  target_link_libraries(vantrel_win_tests PRIVATE vantrel_core_win)
  target_link_options(vantrel_win_tests PRIVATE ${VANTREL_WIN_STATIC} -municode)
  target_compile_definitions(vantrel_win_tests PRIVATE VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
