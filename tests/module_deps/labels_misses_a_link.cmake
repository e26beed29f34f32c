# Labels includes db, which it reaches only through production: its links must name db itself.
include(${CMAKE_CURRENT_LIST_DIR}/layered.cmake)
set(PA_pa_labels_LINKS production)
