# The Windows build: the conversion core over the host's COM object model, in the add-in
# library vantrel-addin.dll, and a test host that loads it the way the word processor does.
# .docx files are not read here (the add-in edits the open document), so neither libzip nor
# pugixml is needed.

file(GLOB_RECURSE WIN_CORE_SOURCES CONFIGURE_DEPENDS
  src/host/*.cpp src/model/*.cpp src/dialog/*.cpp src/convert/*.cpp src/addin/*.cpp)
# The library's own entry points and windows go into the DLL only.
list(FILTER WIN_CORE_SOURCES EXCLUDE REGEX "/addin/win/")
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
target_link_libraries(vantrel_core_win PUBLIC wininet ole32 oleaut32 uuid user32 gdi32 advapi32)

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
