# The build enforces docs/DESIGN.md's map of modules (section 4):
# - check_module_deps: every module's includes against the modules its target links directly,
#   and every link against the layers (cmake/check_module_deps.cmake), again whenever a module's
#   file or the build's definition changes;
# - <target>_link_check: each module's library linked whole into a shared object of its own with
#   nothing undefined, so a call into a module its target does not link (a declaration written by
#   hand, with no include) fails to link. Under a sanitizer its run time comes with the executable,
#   so there the link check is left out, as for the station's library.

# Lowest first; modules of one layer are written "a|b" and use none of each other.
set(PA_LAYERS common db "erp|routines|platform" "weighing|dialogs" production labels station host)
set(PA_MODULE_TARGETS pa_common pa_db erp pa_routines pa_platform pa_weighing pa_dialogs
  pa_production pa_labels pa_station pa_host producao_automatizada)

function(pa_module_of target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_filename_component(module ${dir} NAME)
  set(${out} ${module} PARENT_SCOPE)
endfunction()

function(pa_check_module_deps)
  set(manifest ${CMAKE_BINARY_DIR}/module_deps/manifest.cmake)
  set(text "set(PA_LAYERS \"${PA_LAYERS}\")\nset(PA_TARGETS ${PA_MODULE_TARGETS})\n")
  set(depends ${CMAKE_SOURCE_DIR}/cmake/check_module_deps.cmake)
  set(headers_taken "")
  foreach(t IN LISTS PA_MODULE_TARGETS)
    pa_module_of(${t} module)
    get_target_property(dir ${t} SOURCE_DIR)
    set(links "")
    get_target_property(libs ${t} LINK_LIBRARIES)
    foreach(lib IN LISTS libs)
      if(lib IN_LIST PA_MODULE_TARGETS)
        pa_module_of(${lib} m)
        list(APPEND links ${m})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES links)
    set(files "")
    get_target_property(sources ${t} SOURCES)
    foreach(s IN LISTS sources)
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir})
      if(s MATCHES "\\.(cpp|h)$" AND EXISTS ${s} AND s MATCHES "^${CMAKE_SOURCE_DIR}/")
        list(APPEND files ${s})
      endif()
    endforeach()
    # A folder's headers belong to its first target (the shared library's folder holds pa_host).
    if(NOT module IN_LIST headers_taken)
      file(GLOB headers ${dir}/*.h)
      list(APPEND files ${headers})
      list(APPEND headers_taken ${module})
    endif()
    list(APPEND depends ${files})
    string(APPEND text "set(PA_${t}_MODULE ${module})\nset(PA_${t}_LINKS ${links})\n"
      "set(PA_${t}_FILES ${files})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${text}")

  set(stamp ${CMAKE_BINARY_DIR}/module_deps/checked.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_module_deps.cmake
    DEPENDS ${manifest} ${depends}
    COMMENT "Checking the modules' includes and links against docs/DESIGN.md's layers"
    VERBATIM)
  add_custom_target(check_module_deps ALL DEPENDS ${stamp})

  if(PA_SANITIZE)
    return()
  endif()
  set(empty ${CMAKE_BINARY_DIR}/module_deps/link_check.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// Nothing of its own: the module's library is linked whole.\n")
  foreach(t IN LISTS PA_MODULE_TARGETS)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    add_library(${t}_link_check SHARED ${empty})
    target_link_libraries(${t}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${t}>")
    target_link_options(${t}_link_check PRIVATE -Wl,--no-undefined)
    set_target_properties(${t}_link_check PROPERTIES AUTOMOC OFF
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/module_deps)
  endforeach()
endfunction()
