# Fails when a file under src/ includes a header of a layer above its own, so that the game's
# dependencies keep going one way, down to the engine:
#
#   app      the programs
#   editor   the layout editor (and the form checker it uses)
#   screens  promo  sound     the menus and dialogs, ads and promotion, the sound player
#   anim     play             the UI routines; the board and the pieces the screens share with it
#   platform                  the engine and its backends
#
# and when a backend (platform/sdl, web, headless, curl) includes another: what they share
# stands in the platform layer below them.
#
# Inside the engine, the objects, their handles and the routines stand below the engine itself:
# they are given what they need when they are made and never include platform/Engine.h. And the
# engine's header names its services without including them, so that a file sees only the
# services it includes.
#
# Run as: cmake -DSRC=<the src folder, absolute> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_platform platform)
set(allowed_play platform play)
set(allowed_anim platform anim)
set(allowed_sound platform play sound)
set(allowed_screens platform play anim screens)
set(allowed_promo platform play anim promo)
set(allowed_editor platform play anim sound screens promo editor formcheck)
set(allowed_app platform play anim sound screens promo editor formcheck app)
set(layers platform play anim sound screens promo editor formcheck app)
set(below_engine platform/Component.h platform/GameObject.h platform/GameObject.cpp platform/ObjectClaims.h
    platform/ObjectRef.h platform/ObjectRef.cpp platform/Routine.h platform/RoutineScheduler.h
    platform/RoutineScheduler.cpp)
set(engine_services AdsNetwork Assets Atlas Audio Backend ComponentRegistry Device Http Log ObjectClaims
    Preferences RoutineScheduler UrlOpener)

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp" "${SRC}/*.in")
set(faults "")
foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" from "${f}")
  if(NOT DEFINED allowed_${from})
    list(APPEND faults "${f}: the folder ${from}/ has no place among the layers yet")
    continue()
  endif()
  file(STRINGS "${SRC}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+" to "${included}")
    if(to IN_LIST layers AND NOT to IN_LIST allowed_${from})
      list(APPEND faults "${f} (${from}/) includes ${included} (${to}/)")
    endif()
    if(f IN_LIST below_engine AND included STREQUAL "platform/Engine.h")
      list(APPEND faults "${f} stands below the engine and includes ${included}")
    endif()
    string(REGEX MATCH "^platform/([A-Za-z]+)\\.h$" service "${included}")
    if(f STREQUAL "platform/Engine.h" AND service AND CMAKE_MATCH_1 IN_LIST engine_services)
      list(APPEND faults "${f} includes the service ${included}: declare it, and let its users include it")
    endif()
    string(REGEX MATCH "^platform/(sdl|web|headless|curl)/" fromBackend "${f}")
    string(REGEX MATCH "^platform/(sdl|web|headless|curl)/" toBackend "${included}")
    if(fromBackend AND toBackend AND NOT fromBackend STREQUAL toBackend)
      list(APPEND faults "${f} (the ${fromBackend} backend) includes ${included} (another backend)")
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
message(STATUS "${count} files keep to the layers")
