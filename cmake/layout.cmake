# Where the libraries find their shared data: share/vireo beside their own
# lib/ directory, given to the host library as a path relative to the
# directory it lies in. The build tree is laid out the same way (libraries in
# <build>/lib, shared data in <build>/share/vireo), so the same relative path
# serves the build, an installed prefix, and a prefix moved elsewhere; no
# absolute path is compiled in.
file(RELATIVE_PATH VIREO_DATA_FROM_LIBDIR
     ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_DATADIR}/vireo)

set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
get_filename_component(VIREO_STAGED_DATA_DIR
                       ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${VIREO_DATA_FROM_LIBDIR} ABSOLUTE)

# The units tables of UDUNITS-2 (udunits2.xml and the files it imports): a
# copy goes with the library, so a moved prefix does not depend on where the
# system keeps them.
find_file(VIREO_UDUNITS2_XML udunits2.xml
          PATHS ${UDUNITS2_INCLUDE_DIR}/../share/xml/udunits /usr/share/xml/udunits
                /usr/share/udunits /usr/local/share/udunits
          NO_DEFAULT_PATH REQUIRED)
get_filename_component(_vireo_udunits_dir ${VIREO_UDUNITS2_XML} DIRECTORY)
file(GLOB VIREO_UDUNITS2_XML_FILES ${_vireo_udunits_dir}/udunits2*.xml)

# The build tree's share/vireo: the bundled data set is a link to the source
# tree's (so the data builder's output is seen at once), the units tables are
# copies.
file(MAKE_DIRECTORY ${VIREO_STAGED_DATA_DIR}/udunits)
if(NOT EXISTS ${VIREO_STAGED_DATA_DIR}/plumb)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/data/plumb ${VIREO_STAGED_DATA_DIR}/plumb SYMBOLIC COPY_ON_ERROR)
endif()
foreach(_xml IN LISTS VIREO_UDUNITS2_XML_FILES)
  configure_file(${_xml} ${VIREO_STAGED_DATA_DIR}/udunits/ COPYONLY)
endforeach()

# The bundled data set's directory as the build's own programs and tests see it.
set(VIREO_BUNDLED_DATA_DIR ${VIREO_STAGED_DATA_DIR}/plumb)
