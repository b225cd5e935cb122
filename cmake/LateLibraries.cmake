# The libraries the game opens on first use (LATE, from pkg-config): for each, the SONAME of
# the file these headers are built against, as the compile definition that names it to the
# game, and the Debian package that holds it (the package's dependencies, cmake/Install.cmake).
#   LATE_SONAME_DEFINITIONS  ESCAPE_ROOM_MIXER_SONAME="libSDL2_mixer-2.0.so.0" ...
#   LATE_SONAMES             libSDL2_mixer-2.0.so.0;libjpeg.so.62;libcurl.so.4
#   LATE_PACKAGES            the Debian packages holding them (empty off Debian)
set(LATE_DEFINITION_OF_SDL2_mixer ESCAPE_ROOM_MIXER_SONAME)
set(LATE_DEFINITION_OF_jpeg ESCAPE_ROOM_JPEG_SONAME)
set(LATE_DEFINITION_OF_curl ESCAPE_ROOM_CURL_SONAME)
find_program(OBJDUMP_COMMAND NAMES objdump REQUIRED)
find_program(DPKG_QUERY_COMMAND NAMES dpkg-query)
set(LATE_SONAME_DEFINITIONS "")
set(LATE_SONAMES "")
set(LATE_PACKAGES "")
foreach(file IN LISTS LATE_LINK_LIBRARIES)
  get_filename_component(name "${file}" NAME_WE)
  string(REGEX REPLACE "^lib" "" name "${name}")
  if(NOT DEFINED LATE_DEFINITION_OF_${name})
    continue() # a library of the service's own (SDL2 under the mixer) is linked already
  endif()
  execute_process(COMMAND ${OBJDUMP_COMMAND} -p "${file}" OUTPUT_VARIABLE dump
    RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
    message(FATAL_ERROR "cannot read the SONAME of ${file}")
  endif()
  set(soname "${CMAKE_MATCH_1}")
  list(APPEND LATE_SONAME_DEFINITIONS "${LATE_DEFINITION_OF_${name}}=\"${soname}\"")
  list(APPEND LATE_SONAMES "${soname}")
  if(DPKG_QUERY_COMMAND)
    get_filename_component(dir "${file}" DIRECTORY)
    file(REAL_PATH "${dir}/${soname}" held)
    execute_process(COMMAND ${DPKG_QUERY_COMMAND} -S "${held}" OUTPUT_VARIABLE owner
      RESULT_VARIABLE unowned ERROR_QUIET)
    if(NOT unowned AND owner MATCHES "^([^:, \t\n]+)")
      list(APPEND LATE_PACKAGES "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
list(LENGTH LATE_SONAMES found)
if(NOT found EQUAL 3)
  message(FATAL_ERROR "the sound, network and JPEG libraries were not all found: ${LATE_LINK_LIBRARIES}")
endif()
