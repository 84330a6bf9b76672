# Fails when the property library exports anything but its flat C functions
# and the three GetSlotValueInUnits overloads.
execute_process(COMMAND nm -D --defined-only ${LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(bad "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ [TDBRVW] (.+)$")
    set(sym "${CMAKE_MATCH_1}")
    if(sym MATCHES "^(Vireo32_|lib_|comp_get_composition|vireo_)" OR sym MATCHES "^_Z19GetSlotValueInUnits"
       OR sym MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
      continue()
    endif()
    list(APPEND bad "${sym}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "internal symbols exported: ${bad}")
endif()
# The library's own exports, each of which must be there.
foreach(required IN ITEMS
    vireo_phase
    )
  if(NOT symbols MATCHES " T ${required}\n")
    message(FATAL_ERROR "${required} is not exported")
  endif()
endforeach()
