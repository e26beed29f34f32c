/*
 * Runs a station's preflight checks in a fixed order against the configured database, reporting
 * each as one OK or FALHA line and counting the failures. Banco opens the connection and attaches
 * it to the shared session. Linha stores the company and conveyor vendor that later checks use,
 * and Perifericos loads the workstation row that Impressora and the serial-port check read. A
 * database that does not open stops everything, and a missing line skips the rest. Any exception
 * thrown by a check ends the run as one more failure, and the session is detached before
 * returning.
 */
#include "tools/host/verificacao.h"

#include <unistd.h>

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/settings.h"
#include "common/value.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/session.h"
#include "labels/etapa_etiqueta_caixa.h"
#include "labels/porta_impressora.h"
#include "labels/spool_impressao.h"
#include "platform/opc_library.h"
#include "platform/serial_port_map.h"
#include "production/fornecedor_esteira.h"
#include "routines/rotinas_banco.h"
#include "station/consultas_estacao.h"
#include "station/link_esteira.h"
#include "tools/host/conexao_host.h"
#include "weighing/parametrizacao_periferico.h"

namespace {

using pa::production::FornecedorEsteira;

// How long a printer or a controller may take to accept the connection.
constexpr int kEsperaConexaoMs = 5000;

// The products of the line's open orders, each with its order: the items whose boxes the line
// may record today.
constexpr const char* kSqlItensAbertos = R"(select distinct t.id_tabela_pcp, p.codigo_produto
  from ornix_pcp.tabela_pcp t
  join ornix_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp
  join ornix_ven.produto p on p.sequencial_produto = i.sequencial_produto
 where t.id_linha_producao = :id_linha_producao
   and t.situacao = 'A'
   and i.situacao = 'A'
 order by 1, 2)";

QString Texto(const std::string& s) {
    return QString::fromStdString(s);
}

// Each check reads what earlier checks stored in the fields, so the call order in Executar
// matters.
class Verificacao {
  public:
    // Only references are kept; VerificarEstacao's temporary lives through Executar, so both
    // outlive their use.
    Verificacao(const Opcoes& o, const RelatoVerificacao& relatar) : o_(o), relatar_(relatar) {}

    int Executar() {
        // On this early return no session is attached: Banco either failed to open the database or
        // detached the session itself.
        if (!Banco())
            return 1;
        try {
            if (Linha()) {
                EmpresaDoLogin();
                LinhasDoLogin();
                // A failed peripheral row skips the printer check and, through the flag, the
                // serial-port check, while the other vendors' controller checks still run.
                const bool perifericos = Perifericos();
                Layouts();
                EtiquetaErro();
                if (perifericos)
                    Impressora();
                Controlador(perifericos);
            }
        } catch (const pa::InvalidSetting& e) {
            Falha("configurações", QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            Falha("banco", QString("uma consulta falhou: %1; confira se o login tem o papel "
                                   "ornix_user e se o banco é o do ERP")
                               .arg(QString::fromUtf8(e.what()).simplified()));
        }
        // Reached after either catch, so the session never keeps this connection once the run
        // ends; conexao_ itself is destroyed only later, with the object.
        pa::db::Session::instance().detach(pa::db::kDataBase);
        return falhas_ == 0 ? 0 : 1;
    }

  private:
    // The six-character prefixes line the results up, as in "OK    banco: ..." and "FALHA banco:
    // ...".
    void Ok(const char* verificacao, const QString& texto) {
        relatar_(true, QString("OK    %1: %2").arg(QString::fromUtf8(verificacao), texto));
    }
    void Falha(const char* verificacao, const QString& texto) {
        // Every failed check passes through here, so falhas_ alone decides the exit code once the
        // database opened.
        ++falhas_;
        relatar_(false, QString("FALHA %1: %2").arg(QString::fromUtf8(verificacao), texto));
    }

    // The database opened as the station opens it, and its version.
    bool Banco() {
        try {
            // A non-empty --sqlite path wins over the Postgres settings.
            conexao_.emplace(o_.sqlite.empty() ? ConexaoHost::Postgres(o_.postgres)
                                               : ConexaoHost::Sqlite(o_.sqlite));
        } catch (const std::exception& e) {
            Falha("banco", QString("não abre: %1; confira o servidor, o banco e o login "
                                   "(--sqlite, --postgres ou database/... nas configurações)")
                               .arg(QString::fromUtf8(e.what()).simplified()));
            return false;
        }
        // The native handle is registered under kDataBase, so the queries below that name
        // kDataBase run on this same connection.
        const PA_HandleBanco h = conexao_->handle();
        pa::db::Session::instance().attach(
            pa::db::kDataBase, h.tipo == PA_BANCO_SQLITE
                                   ? pa::db::AdoptSqlite(static_cast<sqlite3*>(h.nativo))
                                   : pa::db::AdoptPostgres(static_cast<pg_conn*>(h.nativo)));
        try {
            // A failure reading versao_banco or the current user is reported as a database that
            // opens but is not a usable ERP; an empty version shows as "desconhecida".
            const pa::Value erp = pa::BuscarConfiguracao("versao_banco");
            usuario_ = pa::UsuarioAtual();
            Ok("banco", QString("%1, ERP versão %2, login %3")
                            .arg(Texto(conexao_->versaoServidor()),
                                 Texto(erp.isNullOrEmpty() ? "desconhecida" : erp.asText()),
                                 Texto(usuario_)));
            return true;
        } catch (const std::exception& e) {
            Falha("banco", QString("abre, mas não é um ERP utilizável: %1; crie-o com "
                                   "erp_create ou confira o banco informado")
                               .arg(QString::fromUtf8(e.what()).simplified()));
            // Detached here because Executar returns at once when Banco fails and never reaches
            // its own detach.
            pa::db::Session::instance().detach(pa::db::kDataBase);
            return false;
        }
    }

    QString Provisionar() const {
        return QString("erp_create --estacao %1 --usuario %2 --linha %3 (como dono do ERP)")
            .arg(Texto(pa::NomeTerminal()), Texto(usuario_).toLower())
            .arg(o_.linha);
    }

    // Reads one column of the line's row, keyed by the line number passed as a double.
    pa::Value CampoLinha(const char* coluna) const {
        return pa::BuscarCampo("ornix_pcp.linha_producao", coluna, "id_linha_producao",
                               pa::Value(static_cast<double>(o_.linha)));
    }

    // The line's row and its conveyor vendor.
    bool Linha() {
        const auto descricao = conexao_->descricaoLinha(o_.linha);
        // Without the row, false makes Executar skip every later check, since they all need the
        // company or the vendor.
        if (!descricao) {
            Falha("linha", QString("a linha %1 não existe em ornix_pcp.linha_producao; confira "
                                   "--linha")
                               .arg(o_.linha));
            return false;
        }
        // An empty vendor column is reported as a serial line with reader and scale; empresa_
        // keeps only the integer part of the stored number.
        const std::string fornecedor = CampoLinha("fornecedor_esteira_automat").asText();
        empresa_ = static_cast<int32_t>(CampoLinha("codigo_empresa").asDouble());
        fornecedor_ = pa::production::LerFornecedorEsteira(fornecedor);
        Ok("linha",
           QString("%1 (%2), empresa %3, esteira %4")
               .arg(o_.linha)
               .arg(Texto(*descricao))
               .arg(empresa_)
               .arg(fornecedor.empty() ? QString("serial (leitor e balança)") : Texto(fornecedor)));
        return true;
    }

    void EmpresaDoLogin() {
        const pa::Value permitida =
            pa::BuscarCampo("ornix.empresas_permitidas", "codigo_empresa", "codigo_empresa",
                            pa::Value(static_cast<double>(empresa_)));
        // A null or empty result means the company is not among those the login may use; this
        // failure does not stop the later checks.
        if (permitida.isNullOrEmpty())
            return Falha("empresa do login",
                         QString("o login %1 não tem a empresa %2 em ornix.usuario_empresa; "
                                 "rode %3")
                             .arg(Texto(usuario_))
                             .arg(empresa_)
                             .arg(Provisionar()));
        Ok("empresa do login",
           QString("o login %1 trabalha na empresa %2").arg(Texto(usuario_)).arg(empresa_));
    }

    // The line among those the station window offers the login.
    void LinhasDoLogin() {
        pa::station::ConsultasEstacao consultas;
        consultas.Q_Empresa.open();
        bool oferecida = false;
        // Scans the same query the station window uses and stops at the first row whose
        // id_linha_producao equals the line.
        for (auto& q = consultas.Q_Empresa; !q.eof() && !oferecida; q.next())
            oferecida = q.fieldByName("id_linha_producao").asFloat() == o_.linha;
        if (!oferecida)
            return Falha("linhas do login",
                         QString("a linha %1 não está entre as linhas que a estação oferece ao "
                                 "login %2 (ornix_pcp.usuario_linha_producao, linha ativa com "
                                 "esteira automatizada); rode %3")
                             .arg(o_.linha)
                             .arg(Texto(usuario_), Provisionar()));
        Ok("linhas do login",
           QString("o login %1 pode abrir a linha %2").arg(Texto(usuario_)).arg(o_.linha));
    }

    // The workstation's peripheral row.
    bool Perifericos() {
        const std::string estacao = pa::NomeTerminal();
        // The terminal name is the lookup key, so a workstation the ERP knows under another name
        // finds no row.
        perifericos_ = pa::weighing::CarregarParametrizacaoPeriferico(empresa_, estacao, 0);
        // A false Parametrizado is the only failure here; the returned false makes Executar skip
        // Impressora and the serial ports.
        if (!perifericos_.Parametrizado) {
            Falha("periféricos",
                  QString("a estação %1 não tem periféricos em ornix_pcp.parametro_balanca "
                          "(empresa %2); dê à estação o nome que o ERP conhece (station/name) "
                          "ou rode %3 --modelo ESTACAO")
                      .arg(Texto(estacao))
                      .arg(empresa_)
                      .arg(Provisionar()));
            return false;
        }
        Ok("periféricos", QString("estação %1, impressora %2")
                              .arg(Texto(estacao), Texto(perifericos_.portaImpressora1)));
        return true;
    }

    // The layouts of the labels the line's open order items print, as the station picks them.
    void Layouts() {
        // Each row is an open order paired with one of its products, with duplicates removed by
        // select distinct.
        pa::db::Query itens(pa::db::kDataBase, kSqlItensAbertos);
        itens.param("id_linha_producao").setAsFloat(o_.linha);
        itens.open();
        pa::labels::TEtapaEtiquetaCaixa etapa({});
        // A set, so a layout shared by many items is listed once and the ids come out ascending:
        // items using 12, 5 and 12 give "layouts ativos: 5, 12".
        std::set<long long> usados;
        QStringList problemas;
        for (itens.first(); !itens.eof(); itens.next()) {
            const double op = itens.fieldByName("id_tabela_pcp").asFloat();
            const pa::Value produto = itens.fieldByName("codigo_produto").value();
            // The order id is a float printed without decimals, so 1234.0 shows as "OP 1234".
            const QString item =
                QString("OP %1, produto %2").arg(op, 0, 'f', 0).arg(Texto(produto.asText()));
            // Checks each item's normal layout (N) and reprocess layout (S); only the normal one
            // is required.
            for (const char* reprocesso : {"N", "S"}) {
                auto& q = etapa.Q_Layout_Ordem;
                // Closed before the parameters change, so each open runs again with this item's
                // values.
                q.close();
                q.param("layout_reprocesso").setAsString(reprocesso);
                q.param("codigo_produto").setValue(pa::db::ParamType::Float, produto);
                q.param("id_tabela_pcp").setAsFloat(op);
                q.open();
                const pa::Value layout = q.fieldByName("id_layout_exp").value();
                // When the item has no layout of its own, a missing reprocess layout is accepted,
                // but a missing normal layout falls back to the material's layout.
                if (layout.isNullOrEmpty()) {
                    if (*reprocesso == 'S')
                        continue;
                    // Without one of its own, the item prints with its material's layout.
                    auto& m = etapa.Q_Layout;
                    m.close();
                    m.param("CODIGO_PRODUTO").setValue(pa::db::ParamType::Float, produto);
                    m.open();
                    // The material's layout must exist and have ATIVO equal to 1; otherwise the
                    // item is recorded as having no label layout at all.
                    if (m.isEmpty() || m.fieldByName("ATIVO").asFloat() != 1) {
                        problemas << QString(
                                         "%1 sem layout de etiqueta (nem o do item nem um "
                                         "ativo do material)")
                                         .arg(item);
                        continue;
                    }
                    usados.insert(m.fieldByName("ID_LAYOUT_EXP").asInteger());
                    continue;
                }
                const long long id = layout.asInt();
                // A null ativo is reported as a layout id absent from ornix_ven.layout_exp, and
                // any value other than 1 as an inactive layout.
                const pa::db::Field ativo = q.fieldByName("ativo");
                if (ativo.isNull())
                    problemas << QString("%1: o layout %2 não existe em ornix_ven.layout_exp")
                                     .arg(item)
                                     .arg(id);
                else if (ativo.asFloat() != 1)
                    problemas << QString("%1: o layout %2 está inativo").arg(item).arg(id);
                else
                    usados.insert(id);
            }
        }
        // Every item's problems are collected first and reported as one failure, so all broken
        // items show in a single run.
        if (!problemas.isEmpty())
            return Falha("layouts", problemas.join("; ") +
                                        "; cadastre ou ative o layout (ornix_ven.layout_exp) ou "
                                        "corrija o item da OP");
        QStringList ids;
        for (long long id : usados)
            ids << QString::number(id);
        // ids is empty only when the query returned no rows, since each item's normal pass adds
        // either an id or a problem.
        Ok("layouts", ids.isEmpty() ? QString("a linha não tem itens de OP abertos")
                                    : QString("layouts ativos: %1").arg(ids.join(", ")));
    }

    // The error label of a line that prints one: its layout, and the default print queue that
    // it goes to.
    void EtiquetaErro() {
        const char* nome = "etiqueta de erro";
        // Lines whose imprime_etiqueta_erro is not 1 pass without further checks.
        if (CampoLinha("imprime_etiqueta_erro").asDouble() != 1)
            return Ok(nome, "a linha não imprime etiqueta de erro");
        QStringList problemas;
        const pa::Value layout = CampoLinha("id_layout_pre_etq_erro");
        if (layout.isNullOrEmpty()) {
            problemas << "a linha não tem layout de etiqueta de erro (id_layout_pre_etq_erro)";
        } else {
            const pa::Value ativo =
                pa::BuscarCampo("ornix_ven.layout_exp", "ativo", "id_layout_exp", layout);
            if (ativo.isNullOrEmpty())
                problemas << QString("o layout %1 não existe em ornix_ven.layout_exp")
                                 .arg(layout.asInt());
            else if (ativo.asDouble() != 1)
                problemas << QString("o layout %1 está inativo").arg(layout.asInt());
        }
        // Checked even when the layout already failed, so both problems can appear in the same
        // message.
        const std::string fila = pa::labels::ImpressoraPadrao();
        if (fila.empty())
            problemas << "o CUPS não tem impressora padrão, a fila das etiquetas de erro "
                         "(defina-a com lpoptions -d FILA)";
        if (!problemas.isEmpty())
            return Falha(nome,
                         problemas.join("; ") + "; ou desligue imprime_etiqueta_erro da linha");
        // Reached only with no problems, so layout is non-empty here.
        Ok(nome, QString("layout %1 ativo, fila %2").arg(layout.asInt()).arg(Texto(fila)));
    }

    // The label printer's port reached, nothing printed.
    void Impressora() {
        const std::string porta = perifericos_.portaImpressora1;
        const char* nome = "impressora";
        // An empty port fails at once; this check runs only after Perifericos succeeded.
        if (porta.empty())
            return Falha(nome, QString("a estação %1 não tem porta_impressora_1 em "
                                       "ornix_pcp.parametro_balanca; informe a porta da "
                                       "impressora de etiquetas")
                                   .arg(Texto(pa::NomeTerminal())));
        // A port naming the default printer requires CUPS to have a default queue, and that
        // queue's name is reported.
        if (pa::labels::EhImpressoraPadrao(porta, true)) {
            const std::string padrao = pa::labels::ImpressoraPadrao();
            if (padrao.empty())
                return Falha(nome, QString("a porta %1 é a impressora padrão, e o CUPS não tem "
                                           "uma; defina-a (lpoptions -d FILA)")
                                       .arg(Texto(porta)));
            return Ok(nome, QString("%1: a impressora padrão %2").arg(Texto(porta), Texto(padrao)));
        }
        pa::labels::EnderecoRede rede;
        // A port that parses as a network address is tested by connecting; the PortaImpressora is
        // destroyed at the end of the try without anything written.
        if (pa::labels::LerEnderecoRede(porta, rede)) {
            try {
                pa::labels::PortaImpressora aberta(porta, false);  // connects; closed unwritten
            } catch (const pa::labels::ErroPorta& e) {
                return Falha(nome, QString("a impressora na porta %1 não responde (%2); ligue-a "
                                           "ou corrija porta_impressora_1")
                                       .arg(Texto(porta), QString::fromUtf8(e.what())));
            }
            return Ok(nome, QString("a porta %1 aceita a conexão").arg(Texto(porta)));
        }
        // A device or a file: writable, without opening it (a file would be emptied).
        const std::filesystem::path caminho(porta);
        std::error_code erro;
        // The error_code overload keeps exists from throwing; on error it yields false, and the
        // parent folder is checked instead.
        const bool existe = std::filesystem::exists(caminho, erro);
        // A missing file is judged by its folder. An existing /dev/usb/lp0 is checked itself, a
        // missing /var/out/et.prn checks /var/out, and a bare et.prn checks the current folder.
        const std::filesystem::path alvo =
            existe
                ? caminho
                : (caminho.has_parent_path() ? caminho.parent_path() : std::filesystem::path("."));
        // Write permission on the folder means a missing file could be created there.
        if (::access(alvo.c_str(), W_OK) != 0)
            return Falha(nome, QString("a porta %1 não pode ser escrita por este usuário (%2); "
                                       "confira o dispositivo, a pasta e as permissões")
                                   .arg(Texto(porta), QString::fromUtf8(std::strerror(errno))));
        Ok(nome, QString("a porta %1 pode ser escrita").arg(Texto(porta)));
    }

    // What the line's vendor needs: the controller's port, the OPC library or the serial ports.
    void Controlador(bool perifericos) {
        const char* nome = "controlador";
        // The switch has no default, so a vendor outside these four cases adds no line.
        switch (fornecedor_) {
            case FornecedorEsteira::Torfresma: {
                const auto c = pa::station::ConfiguracaoEsteira::DasConfiguracoes();
                // For Torfresma the station is the server, so the check only proves the port can
                // be bound; the listener closes when servidor leaves this scope.
                QTcpServer servidor;
                // An empty configured address listens on every interface.
                const QHostAddress endereco = c.enderecoTorfresma.empty()
                                                  ? QHostAddress(QHostAddress::Any)
                                                  : QHostAddress(Texto(c.enderecoTorfresma));
                if (!servidor.listen(endereco, static_cast<quint16>(c.portaTorfresma)))
                    return Falha(nome, QString("a estação não pode escutar na porta %1 (%2): outro "
                                               "programa a usa? libere-a ou mude conveyor/"
                                               "torfresma_port")
                                           .arg(c.portaTorfresma)
                                           .arg(servidor.errorString()));
                // serverPort gives the port actually bound, which differs from the setting when
                // that is 0.
                return Ok(nome, QString("a porta %1 está livre para o controlador Torfresma")
                                    .arg(servidor.serverPort()));
            }
            case FornecedorEsteira::Aplipack: {
                const auto c = pa::station::ConfiguracaoEsteira::DasConfiguracoes();
                // For Aplipack the station is the client and must reach the controller within
                // kEsperaConexaoMs, 5 s.
                QTcpSocket socket;
                socket.connectToHost(Texto(c.hostAplipack), static_cast<quint16>(c.portaAplipack));
                const QString endereco =
                    QString("%1:%2").arg(Texto(c.hostAplipack)).arg(c.portaAplipack);
                if (!socket.waitForConnected(kEsperaConexaoMs))
                    return Falha(nome, QString("o controlador Aplipack em %1 não responde (%2); "
                                               "ligue-o ou corrija conveyor/aplipack_host e "
                                               "conveyor/aplipack_port")
                                           .arg(endereco, socket.errorString()));
                // abort drops the connection at once, without sending anything to the controller.
                socket.abort();
                return Ok(nome,
                          QString("o controlador Aplipack em %1 aceita a conexão").arg(endereco));
            }
            case FornecedorEsteira::Asuan:
                try {
                    // Loading the configured OPC library is the whole Asuan check, and any
                    // exception from it is a failure.
                    pa::platform::OpcLibrary::LoadConfigured();
                } catch (const std::exception& e) {
                    return Falha(nome, QString("a biblioteca OPC não carrega: %1; instale-a ou "
                                               "corrija opc/client_library")
                                           .arg(QString::fromUtf8(e.what())));
                }
                return Ok(nome, QString("a biblioteca OPC carrega"));
            case FornecedorEsteira::Serial:
                // The serial ports come from the peripheral row, so they are checked only when
                // that row loaded.
                if (perifericos)
                    PortasSeriais();
                return;
        }
    }

    // A serial station's reader and scale ports.
    void PortasSeriais() {
        const char* nome = "portas seriais";
        // The reader is always checked, and the scale only when balancaComunicacao is "S".
        std::vector<std::pair<QString, std::string>> portas{
            {"leitor", perifericos_.PortaComunicacaoLeitor}};
        if (perifericos_.balancaComunicacao == "S")
            portas.emplace_back("balança", perifericos_.PortaComunicacao);
        QStringList presentes, problemas;
        for (const auto& [papel, porta] : portas) {
            // A port is present when SerialDeviceOf resolves it. Otherwise the message names the
            // expected device path, or says the port name is unknown when no path comes back.
            if (const auto dispositivo = pa::platform::SerialDeviceOf(porta))
                presentes << QString("%1 %2 (%3)").arg(papel, Texto(porta), Texto(*dispositivo));
            else
                problemas << QString("%1 na porta \"%2\" (%3)")
                                 .arg(papel, Texto(porta),
                                      Texto(pa::platform::SerialDevicePath(porta).value_or(
                                          "nome de porta desconhecido")));
        }
        if (!problemas.isEmpty())
            return Falha(nome, QString("dispositivo ausente: %1; ligue o aparelho ou corrija a "
                                       "porta em ornix_pcp.parametro_balanca ou ports/COMn")
                                   .arg(problemas.join(", ")));
        Ok(nome, presentes.join(", "));
    }

    const Opcoes& o_;
    const RelatoVerificacao& relatar_;
    // An optional so the connection can be opened inside Banco's try; it is destroyed only after
    // Executar has detached the session.
    std::optional<ConexaoHost> conexao_;
    std::string usuario_;
    int32_t empresa_ = 0;
    // Serial until Linha reads the vendor, and only read after Linha succeeded.
    FornecedorEsteira fornecedor_ = FornecedorEsteira::Serial;
    pa::weighing::TParametrizacaoPeriferico perifericos_;
    int falhas_ = 0;
};

}  // namespace

int VerificarEstacao(const Opcoes& o, const RelatoVerificacao& relatar) {
    // The Verificacao is a temporary that lives until Executar returns.
    return Verificacao(o, relatar).Executar();
}
