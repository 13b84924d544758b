# The LibreOffice Writer extension (vantrel.oxt): a UNO component, the conversion core linked
# in statically, built against the LibreOffice SDK (libreoffice-dev, scripts/install-deps
# --writer). Without the SDK it is left out with a message, unless VANTREL_WRITER is ON.
set(VANTREL_WRITER AUTO CACHE STRING "Build the LibreOffice Writer extension: AUTO, ON or OFF")
set(LO_PROGRAM /usr/lib/libreoffice/program CACHE PATH "LibreOffice's program folder")
set(LO_SDK /usr/lib/libreoffice/sdk CACHE PATH "The LibreOffice SDK")
if(VANTREL_WRITER STREQUAL "OFF")
  return()
endif()
# soffice cannot load a library built with the sanitizers' runtime.
if(VANTREL_SANITIZE OR VANTREL_FUZZ)
  message(STATUS "Sanitized build: the Writer extension (vantrel.oxt) is not built")
  return()
endif()
find_program(LO_CPPUMAKER cppumaker PATHS ${LO_SDK}/bin NO_DEFAULT_PATH)
find_path(LO_SDK_INCLUDE sal/config.h PATHS /usr/include/libreoffice ${LO_SDK}/include)
find_library(LO_CPPU uno_cppu PATHS ${LO_SDK}/lib)
find_library(LO_CPPUHELPER uno_cppuhelpergcc3 PATHS ${LO_SDK}/lib)
find_library(LO_SAL uno_sal PATHS ${LO_SDK}/lib)
find_program(LO_ZIP zip)
if(NOT LO_CPPUMAKER OR NOT LO_SDK_INCLUDE OR NOT LO_CPPU OR NOT LO_CPPUHELPER OR NOT LO_SAL
   OR NOT LO_ZIP OR NOT EXISTS ${LO_PROGRAM}/types.rdb OR NOT EXISTS ${LO_PROGRAM}/types/offapi.rdb)
  if(VANTREL_WRITER STREQUAL "ON")
    message(FATAL_ERROR "VANTREL_WRITER=ON but the LibreOffice SDK is missing (scripts/install-deps --writer)")
  endif()
  message(STATUS "LibreOffice SDK not found: the Writer extension (vantrel.oxt) is not built; scripts/install-deps --writer installs it")
  return()
endif()

# The C++ headers of the UNO types, made from the office's own type libraries.
set(uno_headers ${CMAKE_BINARY_DIR}/uno-headers)
add_custom_command(OUTPUT ${uno_headers}/stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${uno_headers}/com
  COMMAND ${LO_CPPUMAKER} -Gc -O${uno_headers} ${LO_PROGRAM}/types.rdb ${LO_PROGRAM}/types/offapi.rdb
  COMMAND ${CMAKE_COMMAND} -E touch ${uno_headers}/stamp
  DEPENDS ${LO_PROGRAM}/types.rdb ${LO_PROGRAM}/types/offapi.rdb
  COMMENT "cppumaker: UNO headers")
add_custom_target(uno_headers DEPENDS ${uno_headers}/stamp)

# The core goes into a shared library: its objects must be position independent.
set_target_properties(vantrel_core PROPERTIES POSITION_INDEPENDENT_CODE ON)

# What the extension and its tests share that needs no office: the paragraph index.
add_library(vantrel_uno_index STATIC src/host_uno/para_index.cpp src/host_uno/starmath.cpp)
target_include_directories(vantrel_uno_index PUBLIC src)
target_link_libraries(vantrel_uno_index PUBLIC vantrel_core)
set_target_properties(vantrel_uno_index PROPERTIES POSITION_INDEPENDENT_CODE ON)

file(GLOB UNO_SOURCES CONFIGURE_DEPENDS src/host_uno/*.cpp)
list(REMOVE_ITEM UNO_SOURCES ${CMAKE_SOURCE_DIR}/src/host_uno/para_index.cpp
     ${CMAKE_SOURCE_DIR}/src/host_uno/starmath.cpp)
add_library(vantrel_writer MODULE ${UNO_SOURCES})
add_dependencies(vantrel_writer uno_headers)
target_include_directories(vantrel_writer SYSTEM PRIVATE ${uno_headers} ${LO_SDK_INCLUDE})
target_compile_definitions(vantrel_writer PRIVATE UNX GCC LINUX CPPU_ENV=gcc3)
# GCC 12 reports overlapping copies inside std::string that cannot happen (GCC bug 105651).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vantrel_writer PRIVATE -Wno-error=restrict)
endif()
# Only the component's entry points are seen from outside: the core and the C++ runtime it
# links stay the library's own, whatever else soffice has loaded.
set_target_properties(vantrel_writer PROPERTIES PREFIX "" OUTPUT_NAME vantrel_writer
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(vantrel_writer PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/src/host_uno/oxt/exports.map -Wl,--no-undefined)
target_link_libraries(vantrel_writer PRIVATE vantrel_core vantrel_uno_index ${LO_CPPUHELPER}
                      ${LO_CPPU} ${LO_SAL})

# The extension: the component, its registration and the office's configuration for it.
set(oxt_dir ${CMAKE_BINARY_DIR}/oxt)
configure_file(src/host_uno/oxt/description.xml.in ${oxt_dir}/description.xml @ONLY)
set(oxt_files META-INF/manifest.xml vantrel.components Addons.xcu ProtocolHandler.xcu WriterCommands.xcu
    WriterWindowState.xcu icon.png
    button.png button_small.png description-en.txt)
set(oxt_copies)
set(oxt_sources)
foreach(f ${oxt_files})
  list(APPEND oxt_copies COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/host_uno/oxt/${f}
       ${oxt_dir}/${f})
  list(APPEND oxt_sources ${CMAKE_SOURCE_DIR}/src/host_uno/oxt/${f})
endforeach()
set(VANTREL_OXT ${CMAKE_BINARY_DIR}/vantrel.oxt)
add_custom_command(OUTPUT ${VANTREL_OXT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${oxt_dir}/META-INF
  ${oxt_copies}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${oxt_dir}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vantrel_writer> ${oxt_dir}/vantrel_writer.so
  COMMAND ${CMAKE_STRIP} --strip-unneeded ${oxt_dir}/vantrel_writer.so
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VANTREL_OXT}
  COMMAND ${CMAKE_COMMAND} -E chdir ${oxt_dir} ${LO_ZIP} -q -r -X ${VANTREL_OXT} .
  DEPENDS vantrel_writer ${oxt_dir}/description.xml ${oxt_sources}
  COMMENT "vantrel.oxt")
add_custom_target(vantrel_oxt ALL DEPENDS ${VANTREL_OXT})
install(FILES ${VANTREL_OXT} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel)
set(VANTREL_WRITER_BUILT ON)

