# The same include made legal by linking labels from production: a link up the layers.
include(${CMAKE_CURRENT_LIST_DIR}/production_includes_labels.cmake)
list(APPEND PA_pa_production_LINKS labels)
