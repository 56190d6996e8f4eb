# Every library of src/ (and a tool's library in tools/) is made with dronvik_library: it
# gets an include root of its own in the build folder, holding links to its own headers
# only, under their names below src/ ("platform/dos.h"). The root is PUBLIC, so a library
# reaches its own headers and those of the libraries it links, and nothing else: an
# include of a layer above, or beside, fails to build.

set(DRONVIK_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# dronvik_library(NAME source... [HEADERS header...])
# The library owns the headers of its folder, or with HEADERS only those (where two
# libraries share a folder); a header belongs to one library.
function(dronvik_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS")
  add_library(${name} ${arg_UNPARSED_ARGUMENTS})
  if(arg_HEADERS)
    set(headers ${arg_HEADERS})
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  dronvik_library_headers(${name} ${headers})
  target_include_directories(${name} PUBLIC ${DRONVIK_INCLUDE_ROOTS}/${name})
endfunction()

# dronvik_library_headers(NAME header...): more headers (relative to the calling folder)
# for the library's root, such as those of sources added only to some builds.
function(dronvik_library_headers name)
  set(root ${DRONVIK_INCLUDE_ROOTS}/${name})
  # Made anew at each configuration, so that no header stays reachable once it has gone
  # or moved to another library.
  get_property(made GLOBAL PROPERTY DRONVIK_ROOT_MADE_${name})
  if(NOT made)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    set_property(GLOBAL PROPERTY DRONVIK_ROOT_MADE_${name} TRUE)
  endif()
  foreach(header ${ARGN})
    get_filename_component(path ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "${name}: no header ${header} in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    # "src/platform/dos.h" is included as "platform/dos.h", "tools/helpc/x.h" as "helpc/x.h".
    file(RELATIVE_PATH included ${PROJECT_SOURCE_DIR} ${path})
    string(REGEX REPLACE "^[^/]+/(.*)$" "\\1" included ${included})
    get_property(owner GLOBAL PROPERTY DRONVIK_HEADER_OWNER_${included})
    if(owner AND NOT owner STREQUAL name)
      message(FATAL_ERROR "${included} belongs to ${owner} and to ${name}: name each library's own with HEADERS")
    endif()
    set_property(GLOBAL PROPERTY DRONVIK_HEADER_OWNER_${included} ${name})
    get_filename_component(folder ${root}/${included} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${path} ${root}/${included} SYMBOLIC)
  endforeach()
endfunction()
