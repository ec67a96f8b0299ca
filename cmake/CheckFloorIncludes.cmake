# cmake -DSOURCE_DIR=... -P CheckFloorIncludes.cmake
#
# The module's floors, bottom-up: tasks, grid, views, plugin. A file of a
# floor includes headers of its own floor, of the floors below and of res/,
# never of a floor above. The build already refuses an upward include (each
# floor sees only the folders of the floors it links); this check reads the
# quoted includes of every floor and names each upward one, so that the rule
# also holds if a floor's include folders are ever widened.
cmake_minimum_required(VERSION 3.25)
set(floors tasks grid views plugin)
set(failed FALSE)
list(LENGTH floors nFloors)
math(EXPR last "${nFloors} - 1")
foreach(i RANGE ${last})
  list(GET floors ${i} floor)
  # The headers of the floors above this one (each floor's stdafx.h is its own).
  set(above)
  math(EXPR next "${i} + 1")
  if(next LESS_EQUAL last)
    foreach(j RANGE ${next} ${last})
      list(GET floors ${j} upper)
      file(GLOB headers RELATIVE ${SOURCE_DIR}/${upper} ${SOURCE_DIR}/${upper}/*.h)
      list(REMOVE_ITEM headers stdafx.h)
      foreach(h ${headers})
        list(APPEND above ${h})
        set(floor_of_${h} ${upper})
      endforeach()
    endforeach()
  endif()
  file(GLOB files ${SOURCE_DIR}/${floor}/*.h ${SOURCE_DIR}/${floor}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
      get_filename_component(name ${inc} NAME)
      if(name IN_LIST above)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        message(SEND_ERROR "${rel} includes ${name} of ${floor_of_${name}}/, a floor above ${floor}/")
        set(failed TRUE)
      endif()
    endforeach()
  endforeach()
endforeach()
if(NOT failed)
  message(STATUS "No upward include in the module's floors.")
endif()
