# Checks the direction of every #include between the folders of src/: the store's rooms
# below the jobs of the core, the core's folders in their order, the core below the
# programs (the CLI and the windows).
# Run as: cmake -DRAIZ=<source folder> -P cmake/capas.cmake
cmake_minimum_required(VERSION 3.25)

# The store's rooms and the rooms each may include.
set(permitidas_store "store")
set(permitidas_store/os "store;store/os")
set(permitidas_store/dbase "store;store/dbase")
set(permitidas_store/table "store;store/os;store/dbase;store/table")
set(permitidas_store/xml "store;store/os;store/xml")
set(permitidas_store/staging "store;store/os;store/table;store/staging")
# The core's folders, each above those before it: it may include them, and they it not.
# The messages and the exchange document are the jobs' ground; the timetable model stands
# on the document; the import uses the timetable's clash check; the export's restore asks
# how the planner's solution fits a set of tables, which the import knows; the run modes
# stand on all.
set(nucleo mensajes intercambio horario importar exportar modos)
# The programs: the CLI apart, on the core alone; the windows in their order, what both
# windows use below the chooser, and the chooser below the main window that opens it.
set(ventanas ventanas Plantihoras MainForm)
set(programas cli ${ventanas})

# The layer of a folder: 0 the floor every layer stands on (comun, the system's fixed
# texts, which include nothing of the project's), 1 the store, 2 the core's jobs, 3 the
# programs.
function(capa carpeta salida)
  if(carpeta STREQUAL "comun")
    set(${salida} 0 PARENT_SCOPE)
  elseif(carpeta MATCHES "^store")
    set(${salida} 1 PARENT_SCOPE)
  elseif(carpeta IN_LIST nucleo)
    set(${salida} 2 PARENT_SCOPE)
  elseif(carpeta IN_LIST programas)
    set(${salida} 3 PARENT_SCOPE)
  else()
    set(${salida} 0 PARENT_SCOPE)  # vestran/version.hpp and the like: anyone may
  endif()
endfunction()

file(GLOB_RECURSE fuentes RELATIVE "${RAIZ}/src" "${RAIZ}/src/*.cpp" "${RAIZ}/src/*.hpp")
set(faltas "")
foreach(fuente IN LISTS fuentes)
  get_filename_component(desde "${fuente}" DIRECTORY)
  string(REGEX REPLACE "/detail$" "" sala "${desde}")
  capa("${sala}" capa_desde)
  # An include may be indented, and its # stand apart from the word.
  file(STRINGS "${RAIZ}/src/${fuente}" lineas REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(linea IN LISTS lineas)
    if(linea MATCHES "include[ \t]*<(Q[A-Za-z]+)>" AND capa_desde LESS 3)
      list(APPEND faltas "${fuente}: el núcleo no usa Qt (${CMAKE_MATCH_1})")
    endif()
    if(NOT linea MATCHES "include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(incluido "${CMAKE_MATCH_1}")
    get_filename_component(hacia "${incluido}" DIRECTORY)
    # A room's inner part is its own.
    if(hacia MATCHES "^(.*)/detail$" AND NOT sala STREQUAL CMAKE_MATCH_1)
      list(APPEND faltas "${fuente}: ${incluido} es interno de ${CMAKE_MATCH_1}")
      continue()
    endif()
    string(REGEX REPLACE "/detail$" "" hacia "${hacia}")
    capa("${hacia}" capa_hacia)
    if(capa_hacia GREATER capa_desde)
      list(APPEND faltas "${fuente}: ${incluido} está en una capa de encima")
    elseif(capa_desde EQUAL 1 AND capa_hacia EQUAL 1 AND NOT hacia IN_LIST permitidas_${sala})
      list(APPEND faltas "${fuente}: la sala ${sala} no usa ${hacia}")
    elseif(capa_desde EQUAL 2 AND capa_hacia EQUAL 2)
      list(FIND nucleo "${sala}" orden_desde)
      list(FIND nucleo "${hacia}" orden_hacia)
      if(orden_hacia GREATER orden_desde)
        list(APPEND faltas "${fuente}: ${incluido} es de ${hacia}, que está por encima de ${sala}")
      endif()
    elseif(capa_desde EQUAL 3 AND capa_hacia EQUAL 3 AND NOT sala STREQUAL hacia)
      list(FIND ventanas "${sala}" orden_desde)
      list(FIND ventanas "${hacia}" orden_hacia)
      if(sala STREQUAL "cli")
        list(APPEND faltas "${fuente}: la línea de órdenes no usa las ventanas (${incluido})")
      elseif(hacia STREQUAL "cli")
        list(APPEND faltas "${fuente}: las ventanas no usan la línea de órdenes (${incluido})")
      elseif(orden_hacia GREATER orden_desde)
        list(APPEND faltas "${fuente}: ${incluido} es de ${hacia}, que está por encima de ${sala}")
      endif()
    endif()
  endforeach()
endforeach()

if(faltas)
  list(JOIN faltas "\n  " texto)
  message(FATAL_ERROR "Inclusiones contra el orden de las capas:\n  ${texto}")
endif()
list(LENGTH fuentes cuantas)
message(STATUS "${cuantas} fuentes de src/ incluyen en el orden de las capas")
