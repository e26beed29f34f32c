// A PostgreSQL server of a test's own (scripts/pg-cluster), which the test can stop and start
// again while the station uses it, with a fresh demo ERP on it.
#pragma once

#include <filesystem>
#include <string>

namespace pa::test {

class ServidorProprio {
  public:
    // A new cluster, durable as a plant's server, in a temporary folder; throws
    // std::runtime_error.
    ServidorProprio();
    ~ServidorProprio();  // stops it and removes its folder
    ServidorProprio(const ServidorProprio&) = delete;
    ServidorProprio& operator=(const ServidorProprio&) = delete;

    // The conninfo of a new demo ERP database on this server.
    std::string CriarErp();
    void Parar();    // an immediate stop, as in a crash: every session is gone
    void Iniciar();  // starts the stopped server again; returns once it accepts connections

  private:
    std::string Cluster(const std::string& comando, const std::string& opcao = {});
    std::filesystem::path pasta_;
    std::string conninfo_;
};

}  // namespace pa::test
