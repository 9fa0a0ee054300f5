# The graphics images compiled into the core: the 8 x 8 default font and the small stroked
# font, converted at build time from Debian's font packages (console-data,
# hershey-fonts-data), and the two driver images. A small host tool writes them as one
# generated source in the build tree; it defines KELMORA_FONT_SOURCES.
find_package(ZLIB REQUIRED)

set(KELMORA_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Folder of the PSF console fonts (console-data)")
set(KELMORA_HERSHEY_FONTS /usr/share/hershey-fonts CACHE PATH "Folder of the Hershey fonts (hershey-fonts-data)")
set(KELMORA_FONT_INPUTS
  ${KELMORA_CONSOLE_FONTS}/cp865-8x8.psf.gz
  ${KELMORA_CONSOLE_FONTS}/cp850-8x8.psf.gz
  ${KELMORA_HERSHEY_FONTS}/futural.jhf)
foreach(input ${KELMORA_FONT_INPUTS})
  if(NOT EXISTS ${input})
    message(FATAL_ERROR "Font ${input} is missing: install the Debian packages console-data and hershey-fonts-data (scripts/deps.sh build)")
  endif()
endforeach()

add_executable(kelmora_imagegen tools/imagegen/imagegen.cpp)
target_include_directories(kelmora_imagegen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kelmora_imagegen PRIVATE ZLIB::ZLIB)
kelmora_warnings(kelmora_imagegen)

set(KELMORA_FONT_SOURCES ${CMAKE_BINARY_DIR}/generated/kelmora_images.cpp)
add_custom_command(
  OUTPUT ${KELMORA_FONT_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND kelmora_imagegen ${KELMORA_FONT_SOURCES} ${KELMORA_FONT_INPUTS}
  DEPENDS kelmora_imagegen ${KELMORA_FONT_INPUTS}
  COMMENT "Converting the fonts and writing the graphics images"
  VERBATIM)
