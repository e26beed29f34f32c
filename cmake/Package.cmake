# The Debian package (./dev package): the library, its headers, the host, erp_create, the
# simulators, the ERP's SQL extension and scripts, the demo's print-queue script.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME producao-automatizada)
set(CPACK_PACKAGE_VENDOR "Produção Automatizada")
set(CPACK_PACKAGE_CONTACT "Equipe da estação de produção automatizada <estacao@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Estação de produção automatizada do ERP: leitura, registro e etiquetas das caixas")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The error labels' print queue and the demo's queue need CUPS; the sqlite3 shell reads the
# embedded ERP with the extension; Node.js runs the OPC client's bridge of an Asuan line.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-client, adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/config/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, sqlite3, nodejs")
include(CPack)
