# Production includes and calls labels, which its target does not link.
include(${CMAKE_CURRENT_LIST_DIR}/layered.cmake)
list(APPEND PA_pa_production_FILES ${F}/production/ciclo_etiqueta.cpp)
