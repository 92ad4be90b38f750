# Where each third-party library's headers may be included. Linking an owner's library PRIVATE keeps
# its include folders to the owner, but most of these libraries sit in the compiler's own search
# path (/usr/include), where any file finds them. So every target searches a folder of stand-in
# headers first, one for each header of each library under every name it can be included by: a
# stand-in stops the compile with a message naming the owner, unless the file being compiled owns
# the library (LIANZI_OWNS_<LIBRARY> defined for the owner's target or source file), when it hands
# over to the real header (#include_next).
#   lianzi_owns(<target> <LIBRARY>...)               a target's files own those libraries
#   lianzi_owns_in_files(<LIBRARY> <file>...)        single files do (tests of a back end)

set(LIANZI_BOUNDARY_DIR ${CMAKE_BINARY_DIR}/library-boundary)

# lianzi_guard_library(<LIBRARY> <owner> <folder> <glob> <prefix>...): stand-ins for the headers
# matching <glob> under <folder>, each reachable as <prefix><relative path> ("." for no prefix).
# <allowed> is a condition under which the header may be included anyway.
function(lianzi_guard_library library owner folder glob)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "ALSO_WHEN" "PREFIXES")
  if(NOT folder OR NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "library boundary: no header folder for ${library} (${folder})")
  endif()
  file(GLOB_RECURSE headers RELATIVE ${folder} ${folder}/${glob})
  set(allowed "defined(LIANZI_OWNS_${library})")
  if(arg_ALSO_WHEN)
    set(allowed "${allowed} || ${arg_ALSO_WHEN}")
  endif()
  foreach(prefix ${arg_PREFIXES})
    if(prefix STREQUAL ".")
      set(prefix "")
    endif()
    foreach(header ${headers})
      set(name "${prefix}${header}")
      file(CONFIGURE OUTPUT ${LIANZI_BOUNDARY_DIR}/${name} CONTENT
"// Made by cmake/LibraryBoundary.cmake: <${name}> belongs to ${owner} only.
#if ${allowed}
#include_next <${name}>
#else
#error \"<${name}> is included by ${owner} only: reach it through the engine's or the app's interface (cmake/LibraryBoundary.cmake)\"
#endif
" @ONLY)
    endforeach()
  endforeach()
endfunction()

find_path(LIANZI_SDL_HEADERS SDL.h PATH_SUFFIXES SDL2 REQUIRED)
find_path(LIANZI_CURL_HEADERS curl/curl.h REQUIRED)
find_path(LIANZI_PLIST_HEADERS plist/plist.h REQUIRED)
find_path(LIANZI_SQLITE_HEADERS sqlite3.h REQUIRED)
find_path(LIANZI_JSONCPP_HEADERS json/json.h PATH_SUFFIXES jsoncpp REQUIRED)
find_path(LIANZI_OPENSSL_HEADERS openssl/evp.h REQUIRED)
find_path(LIANZI_OPENSSL_ARCH_HEADERS openssl/configuration.h REQUIRED)

set(sdl_owner "the SDL back ends (engine/*/sdl/, engine/platform/sdl/)")
lianzi_guard_library(SDL "${sdl_owner}" ${LIANZI_SDL_HEADERS} "*.h" PREFIXES "SDL2/" ".")
lianzi_guard_library(CURL "the curl transport (engine/platform/http/curl/)" ${LIANZI_CURL_HEADERS}/curl "*.h"
  PREFIXES "curl/")
lianzi_guard_library(PLIST "the property-list reader (engine/platform/plist/)" ${LIANZI_PLIST_HEADERS}/plist "*.h"
  PREFIXES "plist/")
lianzi_guard_library(SQLITE "the records' database wrapper (Classes/model/sqlite/)" ${LIANZI_SQLITE_HEADERS}
  "sqlite3*.h" PREFIXES ".")
lianzi_guard_library(JSONCPP "the JSON reader and writer (Classes/common/json/)" ${LIANZI_JSONCPP_HEADERS}/json
  "*.h" PREFIXES "json/" "jsoncpp/json/")
# cpp-httplib (the test servers, lianzi-serve) reaches libcrypto through its own header.
foreach(folder ${LIANZI_OPENSSL_HEADERS} ${LIANZI_OPENSSL_ARCH_HEADERS})
  lianzi_guard_library(LIBCRYPTO "the checksum (Classes/common/crypto/)" ${folder}/openssl "*.h"
    PREFIXES "openssl/" ALSO_WHEN "defined(CPPHTTPLIB_HTTPLIB_H)")
endforeach()

# Every target of the build searches the stand-ins before anything else.
include_directories(BEFORE ${LIANZI_BOUNDARY_DIR})

function(lianzi_owns target)
  foreach(library ${ARGN})
    target_compile_definitions(${target} PRIVATE LIANZI_OWNS_${library})
  endforeach()
endfunction()

function(lianzi_owns_in_files library)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_DEFINITIONS LIANZI_OWNS_${library})
endfunction()
