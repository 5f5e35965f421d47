# The version of this build, from the repository: the last release tag (vX.Y.Z) and, past
# it, the commits since and the short hash ("1.0.0+12.gabc1234"; ".local" when the working
# tree has changes not committed). Without a tag, the project's version and every commit;
# outside a git checkout, the project's version alone.
#
# Run as a script at every build, so that the version follows the checkout:
#   cmake -DRAIZ=<source folder> -DBASE=<project version> -DSALIDA=<header> -P version.cmake
# It writes the header only when the version changed.
cmake_minimum_required(VERSION 3.25)

set(version "${BASE}")
set(desde 0)
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${RAIZ}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --long --dirty --abbrev=7
                          --match "v[0-9]*.[0-9]*.[0-9]*"
                  WORKING_DIRECTORY "${RAIZ}" OUTPUT_VARIABLE descripcion
                  RESULT_VARIABLE fallo OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT fallo AND descripcion MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)-([0-9]+)-g([0-9a-f]+)(-dirty)?$")
    set(version "${CMAKE_MATCH_1}")
    set(desde "${CMAKE_MATCH_2}")
    set(hash "${CMAKE_MATCH_3}")
    set(sucio "${CMAKE_MATCH_4}")
  else()
    # No release tag yet: every commit counts.
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-list --count HEAD
                    WORKING_DIRECTORY "${RAIZ}" OUTPUT_VARIABLE desde RESULT_VARIABLE fallo1
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short=7 HEAD
                    WORKING_DIRECTORY "${RAIZ}" OUTPUT_VARIABLE hash RESULT_VARIABLE fallo2
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND "${GIT_EXECUTABLE}" status --porcelain --untracked-files=no
                    WORKING_DIRECTORY "${RAIZ}" OUTPUT_VARIABLE cambios
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(fallo1 OR fallo2)
      set(desde 0)
      set(hash "")
    endif()
    if(cambios)
      set(sucio "-dirty")
    endif()
  endif()
endif()

set(completa "${version}")
if(desde GREATER 0 OR sucio)
  set(completa "${version}+${desde}.g${hash}")
  if(sucio)
    string(APPEND completa ".local")
  endif()
endif()
# Windows wants four numbers: the commits since the tag are the fourth.
if(desde GREATER 65535)
  set(desde 65535)
endif()
string(REPLACE "." "," comas "${version}.${desde}")

file(CONFIGURE OUTPUT "${SALIDA}.tmp" CONTENT "#pragma once
// Written at every build by cmake/version.cmake.
#define VESTRAN_VERSION \"@completa@\"
#define VESTRAN_VERSION_NUMEROS @comas@
#define VESTRAN_VERSION_PUNTOS \"@version@.@desde@\"
" @ONLY)
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${SALIDA}.tmp" "${SALIDA}")
file(REMOVE "${SALIDA}.tmp")
