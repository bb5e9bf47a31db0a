# Each library sees the headers of the libraries it links and no others: its folders are linked
# into an include root of its own in the build tree (layers/LIBRARY/FOLDER -> the sources), and
# only that root goes to the library and to whatever links it. An include of a header from a
# library that is not linked is then a compile error, whichever way it points.
#
#   vorlix_export_headers(LIBRARY BASE DIR FOLDERS folder...)
#
# BASE is the directory the folders' names start from (their names are how they are included:
# "platform/screen.h", "hosts/window/launch.h", "runner/png.h").
function(vorlix_export_headers library)
  cmake_parse_arguments(ARG "" "BASE" "FOLDERS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${library})
  foreach(folder ${ARG_FOLDERS})
    set(link ${root}/${folder})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${link})
    file(CREATE_LINK ${ARG_BASE}/${folder} ${link} SYMBOLIC)
  endforeach()
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${library} INTERFACE ${root})
  else()
    target_include_directories(${library} PUBLIC ${root})
  endif()
endfunction()
