# Checks what a host sees of the module file MODULE: its dynamic symbol table
# defines exactly the four entry points (nm -D --defined-only, with the nm
# named by NM).
#   cmake -DNM=nm -DMODULE=path/VantorTradeView.so -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names)
foreach(line ${lines})
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected CheckData GetHisTradeView GetTradeView NexoPluginPreTranslateMessage)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${MODULE} defines the dynamic symbols [${names}], expected exactly [${expected}]")
endif()
message(STATUS "${MODULE}: exactly ${expected}")
