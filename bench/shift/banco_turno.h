// The shift's ERP: a fresh demo ERP on SQLite, or on a durable PostgreSQL cluster of the shift's
// own (so that it can be stopped), with its lines, their pre-labels and the label printer set.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

struct sqlite3;

class BancoTurno {
  public:
    // Creates the ERP in `pasta` and attaches it as "Data_Base". Throws std::runtime_error.
    BancoTurno(bool postgres, const QString& pasta);
    ~BancoTurno();  // stops the cluster
    BancoTurno(const BancoTurno&) = delete;
    BancoTurno& operator=(const BancoTurno&) = delete;

    bool postgres() const { return !cluster_.isEmpty(); }
    QStringList ArgumentosHost() const;  // --sqlite PASTA or --postgres CONNINFO
    void Conectar();                     // (again) "Data_Base" on a new connection

    // One line per station (the demo's Torfresma line, then copies of it), each with `caixas`
    // pre-labels numbered from PrimeiraPreEtiqueta; the order item open for every box, error
    // labels off, box labels to 127.0.0.1:`portaImpressora`.
    void Preparar(int estacoes, int caixas, int portaImpressora);
    static int Linha(int estacao) { return estacao == 1 ? 1 : 100 + estacao; }
    // The order and the order item the boxes of a line belong to.
    static int Ordem(int linha) { return linha == 1 ? 101 : 100000 + linha; }
    static int Item(int linha) { return linha == 1 ? 1011 : 1000000 + linha; }
    static long long PrimeiraPreEtiqueta(int linha) { return 5000000LL + linha * 1000000LL; }

    // PostgreSQL: the server stops at once, as in a crash, and starts again (recovering from its
    // log), dropping every connection. SQLite: a write lock on the
    // production tables taken now and held until SoltarTrava().
    void FalhaBanco();
    void SoltarTrava();
    // The server's transactions committed so far on the ERP's database (PostgreSQL only).
    std::optional<double> Commits();

  private:
    QString pasta_, cluster_;
    std::string conninfo_;
    sqlite3* trava_ = nullptr;  // the connection holding the SQLite lock
};
