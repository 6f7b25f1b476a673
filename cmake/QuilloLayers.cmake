# Layers and libraries, and how the build keeps them in order.
#
# Every source folder is one static library. Its headers are included
# root-relative ("platform/data/DataSet.h", "dbengine/dataset/KelpTable.h"), but the
# project root is never an include directory: each library publishes its own
# headers in a folder of the build tree, and only a target that links the
# library sees them. A wrong-way include (platform/ including a dbengine
# header, the file layer including a table header) is therefore a "No such
# file" error at compile time.
#
# A new layer or sub-library (report/, report/qt/, integration/, app/...):
#   1. Add its folder name to QUILLO_LAYERS in the top-level CMakeLists.txt
#      (a sub-library is added by its parent's CMakeLists.txt instead, with
#      add_subdirectory, lowest first).
#   2. Its CMakeLists.txt holds one call:
#        quillo_library(report LINKS platform PACKAGES ZLIB::ZLIB)
#      The library is every .cpp directly in the folder (with RECURSIVE: at
#      any depth, sub-folders included, less the files named after EXCLUDE
#      and less any sub-folder with a CMakeLists.txt of its own, which is a
#      library of its own).
#      It exposes those folders' .h files; headers in an internal/ folder are
#      seen by the library itself only. LINKS names the project libraries it
#      may use (lower layers only; they pass on to whoever links it),
#      PACKAGES the outside libraries it passes on (imported targets). What
#      it uses privately is added after the call as usual:
#        target_link_libraries(report PRIVATE nlohmann_json::nlohmann_json)
#      A sub-folder that is a library of its own (report/qt/) is added by the
#      folder's CMakeLists.txt with add_subdirectory and its own call.
#   3. Its tests go to tests/<folder>/ (any depth); tests/CMakeLists.txt makes
#      them one program test_<name> that links the library. Benchmarks in
#      bench/, tools in tools/ and fuzz targets in fuzz/ are programs: they
#      link the libraries they use and see exactly those headers.
#   4. A folder that only groups sub-libraries (dbengine/) makes an umbrella
#      with quillo_umbrella(), which links them all and exposes the headers
#      directly in the folder (dbengine/KelpDB.h).
#
# Both functions take the folder from where they are called. QUILLO_ROOT is
# the project root; the fuzz build includes this file from fuzz/ as well.

get_filename_component(QUILLO_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Publishes the headers of folder (relative to QUILLO_ROOT), directly in it or
# at any depth with recursive, under <root>/<folder>/ as links to the sources;
# headers in an internal/ folder go under <internalRoot> instead. Both roots
# are rebuilt at each configure, so a removed or moved header leaves nothing
# behind.
function(_quillo_publish_headers folder root internalRoot recursive)
  file(REMOVE_RECURSE "${root}" "${internalRoot}")
  file(MAKE_DIRECTORY "${root}/${folder}" "${internalRoot}/${folder}")
  if(recursive)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${QUILLO_ROOT}/${folder}"
         "${QUILLO_ROOT}/${folder}/*.h" "${QUILLO_ROOT}/${folder}/*.inc")
    _quillo_drop_sub_libraries("${QUILLO_ROOT}/${folder}" "" headers)
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${QUILLO_ROOT}/${folder}"
         "${QUILLO_ROOT}/${folder}/*.h" "${QUILLO_ROOT}/${folder}/*.inc"
         "${QUILLO_ROOT}/${folder}/internal/*.h" "${QUILLO_ROOT}/${folder}/internal/*.inc")
  endif()
  foreach(header IN LISTS headers)
    if(header MATCHES "(^|/)internal/")
      set(into "${internalRoot}")
    else()
      set(into "${root}")
    endif()
    get_filename_component(dir "${into}/${folder}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${QUILLO_ROOT}/${folder}/${header}" "${into}/${folder}/${header}" SYMBOLIC)
  endforeach()
endfunction()

# Drops from the list named by var the files (given relative to dir, with
# prefix before them) that lie in a sub-folder of dir holding a CMakeLists.txt
# of its own: that sub-folder is a library of its own (app/forms/ in app/).
function(_quillo_drop_sub_libraries dir prefix var)
  file(GLOB_RECURSE lists RELATIVE "${dir}" "${dir}/*/CMakeLists.txt")
  set(kept)
  foreach(file IN LISTS ${var})
    set(inside FALSE)
    foreach(list IN LISTS lists)
      get_filename_component(sub "${list}" DIRECTORY)
      string(FIND "${file}" "${prefix}${sub}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(NOT inside)
      list(APPEND kept "${file}")
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

function(_quillo_folder out)
  file(RELATIVE_PATH folder "${QUILLO_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# quillo_library(<name> [RECURSIVE] [EXCLUDE <files>...] [LINKS <project libraries>...]
#                [PACKAGES <imported targets>...])
function(quillo_library name)
  cmake_parse_arguments(ARG "RECURSIVE" "" "EXCLUDE;LINKS;PACKAGES" ${ARGN})
  _quillo_folder(folder)
  set(root "${CMAKE_BINARY_DIR}/include-roots/${name}")
  set(internalRoot "${CMAKE_BINARY_DIR}/include-roots/${name}-internal")
  _quillo_publish_headers("${folder}" "${root}" "${internalRoot}" "${ARG_RECURSIVE}")
  if(ARG_RECURSIVE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    _quillo_drop_sub_libraries("${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/" sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${root}" PRIVATE "${internalRoot}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} ${ARG_PACKAGES})
  set_property(GLOBAL APPEND PROPERTY QUILLO_LIBRARIES ${name})
  set_property(TARGET ${name} PROPERTY QUILLO_FOLDER "${folder}")
endfunction()

# quillo_umbrella(<name> LINKS <sub-libraries>...)
function(quillo_umbrella name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  _quillo_folder(folder)
  set(root "${CMAKE_BINARY_DIR}/include-roots/${name}")
  _quillo_publish_headers("${folder}" "${root}" "${root}-internal" FALSE)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE "${root}")
  target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  set_property(GLOBAL APPEND PROPERTY QUILLO_LIBRARIES ${name})
  set_property(TARGET ${name} PROPERTY QUILLO_FOLDER "${folder}")
endfunction()
