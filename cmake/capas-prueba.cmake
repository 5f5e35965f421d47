# Proves that the layering check refuses what it is there to refuse: small trees written
# here, each with one include against the order, and some without ("en-orden…"); the
# check must fail on each of the first and pass the others.
# Run as: cmake -DRAIZ=<source folder> -DTRABAJO=<scratch folder> -P cmake/capas-prueba.cmake
cmake_minimum_required(VERSION 3.25)

# name, file, content
set(casos
  "intercambio-importar|intercambio/a.cpp|#include \"importar/b.hpp\""
  "horario-importar-sangrado|horario/a.cpp|  #  include \"importar/b.hpp\""
  "importar-exportar|importar/a.cpp|#include \"exportar/b.hpp\""
  "store-exportar|store/a.cpp|#include \"exportar/b.hpp\""
  "qt-en-el-nucleo|exportar/a.cpp|#include <QString>"
  "interno-ajeno|exportar/a.cpp|#include \"store/xml/detail/b.hpp\""
  "ventanas-MainForm|ventanas/a.cpp|#include \"MainForm/b.hpp\""
  "Plantihoras-MainForm|Plantihoras/a.cpp|#include \"MainForm/b.hpp\""
  "MainForm-cli|MainForm/a.cpp|#include \"cli/b.hpp\""
  "cli-ventanas|cli/a.cpp|#include \"ventanas/b.hpp\""
  "en-orden|exportar/a.cpp|#include \"importar/b.hpp\""
  "en-orden-ventanas|MainForm/a.cpp|#include \"Plantihoras/b.hpp\"")
set(fallos "")
foreach(caso IN LISTS casos)
  string(REPLACE "|" ";" partes "${caso}")
  list(GET partes 0 nombre)
  list(GET partes 1 archivo)
  list(GET partes 2 contenido)
  set(raiz "${TRABAJO}/${nombre}")
  file(REMOVE_RECURSE "${raiz}")
  file(WRITE "${raiz}/src/${archivo}" "${contenido}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRAIZ=${raiz} -P ${RAIZ}/cmake/capas.cmake
                  RESULT_VARIABLE resultado OUTPUT_QUIET ERROR_QUIET)
  if(nombre MATCHES "^en-orden")
    if(NOT resultado EQUAL 0)
      list(APPEND fallos "${nombre}: refusado sin motivo")
    endif()
  elseif(resultado EQUAL 0)
    list(APPEND fallos "${nombre}: aceptado")
  endif()
endforeach()
if(fallos)
  list(JOIN fallos "\n  " texto)
  message(FATAL_ERROR "La comprobación de capas no hace lo que debe:\n  ${texto}")
endif()
message(STATUS "La comprobación de capas rechaza cada inclusión contra el orden")
