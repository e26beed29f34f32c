# cmake -DMANIFEST=<file> [-DSTAMP=<file>] -P check_module_deps.cmake
#
# Checks the modules' dependencies against the layers of docs/DESIGN.md (section 4), as Chromium's
# checkdeps does against its DEPS files:
# - a module target links only modules of a lower layer (or targets of its own folder);
# - each `#include "module/..."` of a module's file names its own module or one its target links
#   directly, so that a target's target_link_libraries says exactly which modules it may use.
# The manifest (ModuleDeps.cmake writes it at configure time; tests write fixtures) sets
#   PA_LAYERS              the module folders' names, lowest layer first; "a|b" share a layer
#   PA_TARGETS             the targets checked
#   PA_<target>_MODULE     the target's module (its folder's name)
#   PA_<target>_LINKS      the modules its target_link_libraries names directly
#   PA_<target>_FILES      the files whose includes are checked against the target
# Every fault is printed; any fault makes the script fail. STAMP, when given, is touched on success.
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFEST)
  message(FATAL_ERROR "check_module_deps: MANIFEST not given")
endif()
include(${MANIFEST})

set(layer 0)
set(modules "")
foreach(group IN LISTS PA_LAYERS)
  string(REPLACE "|" ";" members "${group}")
  foreach(m IN LISTS members)
    set(layer_of_${m} ${layer})
    list(APPEND modules ${m})
  endforeach()
  math(EXPR layer "${layer} + 1")
endforeach()
list(JOIN modules "|" module_alternatives)

set(faults "")
foreach(t IN LISTS PA_TARGETS)
  set(own ${PA_${t}_MODULE})
  if(NOT DEFINED layer_of_${own})
    list(APPEND faults "${t}: its folder ${own} is no module of the layers")
    continue()
  endif()
  set(allowed ${own})
  foreach(dep IN LISTS PA_${t}_LINKS)
    if(dep STREQUAL own)
      continue()
    endif()
    if(NOT DEFINED layer_of_${dep})
      list(APPEND faults "${t} links ${dep}, which is no module of the layers")
    elseif(NOT layer_of_${dep} LESS layer_of_${own})
      list(APPEND faults "${t} (${own}) links ${dep}, which is not in a layer below it")
    else()
      list(APPEND allowed ${dep})
    endif()
  endforeach()
  list(JOIN allowed ", " allowed_text)
  foreach(file IN LISTS PA_${t}_FILES)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${module_alternatives}|tools|tests|bench|opcua)/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/]+)/.*$" "\\1" used "${line}")
      if(NOT used IN_LIST allowed)
        string(STRIP "${line}" line)
        list(APPEND faults
          "${file}: ${line}: ${own} may include only ${allowed_text} (what ${t} links)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "module dependencies: ${count} fault(s) against docs/DESIGN.md's layers:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
