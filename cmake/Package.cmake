# The Debian package (./dev package): the library, its headers, the host, erp_create, the
# simulators, the ERP's SQL extension and scripts, the demo's print-queue script; stripped, with
# its debug symbols in a -dbgsym package, its manual pages made from each program's --help, its
# copyright, changelog and maintainer scripts.
set(PA_PACKAGE_CONTACT "Equipe da estação de produção automatizada <estacao@producao-automatizada.com.br>"
  CACHE STRING "The package's maintainer")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME producao-automatizada)
set(CPACK_PACKAGE_VENDOR "Produção Automatizada")
set(CPACK_PACKAGE_CONTACT "${PA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "estação de produção automatizada de frigorífico")
set(CPACK_PACKAGE_DESCRIPTION
  "A estação de produção automatizada do ERP de frigoríficos lê cada caixa
no ponto de pesagem de uma linha de embalagem (controlador da esteira
Torfresma, Aplipack ou Asuan, ou leitor de código de barras e balança
seriais), confere-a com as ordens e os produtos do ERP, registra-a no
banco do ERP (SQLite embutido ou PostgreSQL) e imprime a sua etiqueta ZPL.
.
O pacote traz a biblioteca que o programa do ERP carrega, o programa
station_host (com tela, ou sem tela como serviço do systemd, uma
instância por linha), erp_create (cria um ERP ou acrescenta uma estação
a um existente), etiqueta (uma impressão de etiqueta a partir de um
arquivo de registro) e os simuladores de cada dispositivo.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Stripped by the dbgsym step, which keeps the debug symbols in their own package.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The error labels' print queue and the demo's queue need CUPS; the sqlite3 shell reads the
# embedded ERP with the extension; Node.js runs the OPC client's bridge of an Asuan line.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-client, adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  "${PROJECT_SOURCE_DIR}/config/postinst;${PROJECT_SOURCE_DIR}/config/prerm;${PROJECT_SOURCE_DIR}/config/postrm;${PROJECT_SOURCE_DIR}/config/triggers")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, sqlite3, nodejs")

set(pa_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/config/copyright DESTINATION ${pa_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/config/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})

# Compressed as Debian's tools compress them: best, without name or time stamp.
function(pa_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${input} > ${output}
    DEPENDS ${input} VERBATIM)
endfunction()
# A native package (its version has no Debian revision): its changelog is changelog.gz.
pa_gzip(${PROJECT_SOURCE_DIR}/config/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
set(pa_package_files ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${pa_doc_dir})

# A manual page for every installed program, made from its --help and --version.
find_program(PA_HELP2MAN help2man)
if(PA_HELP2MAN)
  set(pa_man_programs
    "station_host|a estação de produção automatizada, com tela ou como serviço"
    "erp_create|cria o banco do ERP ou acrescenta uma estação a ele"
    "etiqueta|uma impressão de etiqueta a partir de um arquivo de registro"
    "sim_torfresma|simulador do controlador de esteira Torfresma"
    "sim_aplipack|simulador do controlador de esteira Aplipack"
    "sim_asuan|simulador do servidor OPC UA da esteira Asuan"
    "sim_reader|simulador do leitor de código de barras serial"
    "sim_scale|simulador de balança serial ou TCP"
    "sim_printer|simulador de impressora de etiquetas de rede")
  foreach(entry ${pa_man_programs})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 program)
    list(GET parts 1 name)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env HOME=${CMAKE_BINARY_DIR}
        ${PROJECT_SOURCE_DIR}/cmake/man_include.sh $<TARGET_FILE:${program}> ${program} ${name}
        ${page}.h2m
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${CMAKE_BINARY_DIR}
        LC_ALL=C.UTF-8 ${PA_HELP2MAN} --no-info --no-discard-stderr --section=1
        --locale=C.UTF-8 --include=${page}.h2m --output=${page} $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${page}
      DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/man_include.sh VERBATIM)
    list(APPEND pa_package_files ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()
add_custom_target(pa_package_files ALL DEPENDS ${pa_package_files})

include(CPack)
