/*
 * Opens a printer port behind one Canal interface; Escrever and Fechar simply forward to it. The
 * constructor picks the channel in a fixed order. While DesvioImpressao is active, the bytes are
 * collected and handed over on close. Otherwise, the default printer gets a plain-text spool job;
 * a name LerEnderecoRede accepts gets a TCP connection; any other name is opened as a file or
 * device. Every failure is raised as ErroPorta, tagged with the step that failed.
 */
#include "labels/porta_impressora.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "labels/desvio_impressao.h"
#include "labels/spool_impressao.h"

namespace pa::labels {

// The names must match exactly, so "tsprn" is not the default printer.
bool EhImpressoraPadrao(std::string_view porta, bool aceitaPrn) {
    return porta == "TSPRN" || (aceitaPrn && porta == "PRN");
}

bool LerEnderecoRede(std::string_view nome, EnderecoRede& endereco) {
    constexpr std::string_view kPrefixo = "tcp://";
    const bool comPrefixo = nome.substr(0, kPrefixo.size()) == kPrefixo;
    if (comPrefixo)
        nome.remove_prefix(kPrefixo.size());
    // The last colon splits host from port, so a host that contains colons keeps them. A colon at
    // position 0 means an empty host, which is rejected.
    const auto doisPontos = nome.rfind(':');
    if (doisPontos == std::string_view::npos || doisPontos == 0)
        return false;
    const std::string_view host = nome.substr(0, doisPontos);
    const std::string_view porta = nome.substr(doisPontos + 1);
    // A path ("/dev/x:1", "./a:1") or a drive ("C:...") stays a file name.
    if (!comPrefixo && (host.find('/') != std::string_view::npos ||
                        host.find('\\') != std::string_view::npos || host.size() == 1))
        return false;
    // A TCP port: digits alone, 1 to 65535 (a socket would take a larger number as another port).
    int numero = 0;
    // The digit test rejects a leading '-', which from_chars would accept as a sign.
    if (porta.empty() || porta.front() < '0' || porta.front() > '9')
        return false;
    const auto [fim, erro] = std::from_chars(porta.data(), porta.data() + porta.size(), numero);
    // The end check rejects trailing text such as "9100x", and too many digits fail as out of
    // range. For example, "printer:9100" gives host "printer" and port 9100, while "lp:0" is
    // rejected.
    if (erro != std::errc() || fim != porta.data() + porta.size() || numero < 1 || numero > 65535)
        return false;
    endereco.host = std::string(host);
    endereco.porta = numero;
    return true;
}

namespace {

// This limit applies separately to each address tried, not to the whole connection attempt.
constexpr int kEsperaConexaoMs = 5000;

std::string TextoErrno(int e) {
    return std::strerror(e);
}

}  // namespace

class PortaImpressora::Canal {
  public:
    virtual ~Canal() = default;
    virtual void Escrever(std::string_view bytes) = 0;
    virtual void Fechar() = 0;
};

namespace {

// A file, a device or a socket: one descriptor written to the end.
class CanalDescritor final : public PortaImpressora::Canal {
  public:
    explicit CanalDescritor(int fd) : fd_(fd) {}
    // The descriptor is closed here only if Fechar has not already taken it.
    ~CanalDescritor() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    void Escrever(std::string_view bytes) override {
        // A short write leaves the rest in `bytes` for the next pass, and an interrupted call is
        // simply retried.
        while (!bytes.empty()) {
            const ssize_t n = send_or_write(fd_, bytes);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw ErroPorta(ErroPorta::Etapa::Escrever, TextoErrno(errno));
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    void Fechar() override {
        // The field is cleared before close, so the destructor never closes the descriptor a
        // second time even when close fails. A second Fechar would call close(-1) and throw.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            throw ErroPorta(ErroPorta::Etapa::Fechar, TextoErrno(errno));
    }

  private:
    static ssize_t send_or_write(int fd, std::string_view bytes) {
        // MSG_NOSIGNAL keeps a printer that hung up from killing the process with SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // A file or device makes send fail with ENOTSOCK, so the same bytes are then written with
        // write.
        if (n < 0 && errno == ENOTSOCK)
            return ::write(fd, bytes.data(), bytes.size());
        return n;
    }
    int fd_;
};

// The default printer: the bytes as one plain-text job.
class CanalPadrao final : public PortaImpressora::Canal {
  public:
    // This function-try-block turns a spool failure during construction into an Abrir error. The
    // exception still leaves the constructor.
    CanalPadrao() try : job_("", "Etiqueta", "text/plain") {
    } catch (const ErroSpool& e) {
        throw ErroPorta(ErroPorta::Etapa::Abrir, e.what());
    }
    void Escrever(std::string_view bytes) override {
        try {
            job_.Escrever(bytes);
        } catch (const ErroSpool& e) {
            throw ErroPorta(ErroPorta::Etapa::Escrever, e.what());
        }
    }
    void Fechar() override {
        try {
            job_.Concluir();
        } catch (const ErroSpool& e) {
            throw ErroPorta(ErroPorta::Etapa::Fechar, e.what());
        }
    }

  private:
    JobSpool job_;
};

// A port while labels go to a DesvioImpressao: the bytes kept, and handed over on closing.
class CanalDesviado final : public PortaImpressora::Canal {
  public:
    explicit CanalDesviado(std::string porta) : porta_(std::move(porta)) {}
    // Nothing is sent while writing; the bytes only build up until Fechar hands them over.
    void Escrever(std::string_view bytes) override { bytes_.append(bytes); }
    void Fechar() override {
        if (!DesvioImpressao::Entregar(porta_, bytes_))
            throw ErroPorta(ErroPorta::Etapa::Fechar, "the label's destination went away");
    }

  private:
    std::string porta_;
    std::string bytes_;
};

int AbrirArquivo(const std::string& caminho) {
    // The file is created if missing, with mode 0666 narrowed by the umask, and any existing
    // content is truncated. O_NOCTTY stops a terminal device from becoming the controlling
    // terminal.
    const int fd =
        ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        throw ErroPorta(ErroPorta::Etapa::Abrir, TextoErrno(errno));
    return fd;
}

// Connects within kEsperaConexaoMs to the first address of the host that answers.
int Conectar(const EnderecoRede& endereco) {
    addrinfo dicas{};
    // AF_UNSPEC lets both IPv4 and IPv6 addresses be tried, in the order getaddrinfo returns them.
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const std::string servico = std::to_string(endereco.porta);
    if (const int r = ::getaddrinfo(endereco.host.c_str(), servico.c_str(), &dicas, &lista))
        throw ErroPorta(ErroPorta::Etapa::Preparar, ::gai_strerror(r));
    // The guard frees the address list on every exit: on return, on throw and when the list is
    // used up.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guarda(lista, ::freeaddrinfo);
    // With an empty address list, this text is the error that gets reported.
    std::string ultimoErro = "no address";
    for (addrinfo* a = lista; a; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            ultimoErro = TextoErrno(errno);
            continue;
        }
        int erro = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            erro = errno;
            // A pending connect is awaited until the socket becomes writable. SO_ERROR then gives
            // its outcome, and a poll timeout counts as ETIMEDOUT.
            if (erro == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                const int r = ::poll(&p, 1, kEsperaConexaoMs);
                socklen_t tam = sizeof erro;
                if (r <= 0)
                    erro = r == 0 ? ETIMEDOUT : errno;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tam) != 0)
                    erro = errno;
            }
        }
        if (erro == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        // Only the error from the last address tried reaches the caller.
        ultimoErro = TextoErrno(erro);
        ::close(fd);
    }
    throw ErroPorta(ErroPorta::Etapa::Abrir, ultimoErro);
}

}  // namespace

PortaImpressora::PortaImpressora(const std::string& porta, bool impressoraPadrao) {
    if (porta.empty())
        throw ErroPorta(ErroPorta::Etapa::Preparar, "empty port name");
    EnderecoRede endereco;
    // The diversion takes precedence even over the default printer.
    if (DesvioImpressao::Ativo())
        canal_ = std::make_unique<CanalDesviado>(porta);
    else if (impressoraPadrao)
        canal_ = std::make_unique<CanalPadrao>();
    else if (LerEnderecoRede(porta, endereco))
        canal_ = std::make_unique<CanalDescritor>(Conectar(endereco));
    else
        canal_ = std::make_unique<CanalDescritor>(AbrirArquivo(porta));
}

// The destructor is defined here because Canal is complete at this point, which unique_ptr needs
// in order to delete it.
PortaImpressora::~PortaImpressora() = default;

void PortaImpressora::Escrever(std::string_view bytes) {
    canal_->Escrever(bytes);
}

void PortaImpressora::Fechar() {
    canal_->Fechar();
}

}  // namespace pa::labels
