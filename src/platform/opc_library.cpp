/*
 * Loads the OPC client shared library at run time, fills an OpcLibrary table with its entry
 * points, and caches it per absolute path for the life of the process. Load is the single entry:
 * it resolves the path, then either returns the cached table or calls Carregar. Carregar checks
 * the file, loads it and resolves each symbol through Resolver. The remaining functions convert
 * OpcValue to and from station text and build a box record from item texts.
 */
#include "platform/opc_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "common/number_text.h"
#include "common/settings.h"
#include "common/text_encoding.h"

namespace pa::platform {
namespace {

// Casts the resolved symbol to the table's pointer type F. A missing required symbol throws and
// aborts the whole load; a missing optional one leaves the pointer null.
template <typename F>
void Resolver(QLibrary& biblioteca, F& entrada, const char* nome, bool obrigatoria = true) {
    entrada = reinterpret_cast<F>(biblioteca.resolve(nome));
    if (!entrada && obrigatoria)
        throw std::runtime_error("A biblioteca dinâmica \"" + biblioteca.fileName().toStdString() +
                                 "\" não oferece a função " + nome + ".");
}

// A loaded library and its entry points. QLibrary's destructor leaves the library loaded: its
// threads and its child process live as long as the host.
struct Carregada {
    QLibrary biblioteca;
    OpcLibrary funcoes{};
};

// The file is checked first so that an absent library gets the fixed message, while a library that
// exists but fails to load reports QLibrary's own error text.
std::unique_ptr<Carregada> Carregar(const QString& caminho, const std::string& nome) {
    if (!QFileInfo::exists(caminho))
        throw std::runtime_error("Ocorreu uma falha na carga da biblioteca dinâmica \"" + nome +
                                 "\"!");
    // Heap-allocated so that the OpcLibrary reference returned by Load keeps a fixed address for
    // as long as the cache entry exists.
    auto c = std::make_unique<Carregada>();
    c->biblioteca.setFileName(caminho);
    if (!c->biblioteca.load())
        throw std::runtime_error(c->biblioteca.errorString().toStdString());
    QLibrary* biblioteca = &c->biblioteca;
    OpcLibrary* l = &c->funcoes;
    Resolver(*biblioteca, l->ConnectOPC, "ConnectOPC");
    Resolver(*biblioteca, l->AddOPCGroup, "AddOPCGroup");
    Resolver(*biblioteca, l->NumberOfOPCItems, "NumberOfOPCItems");
    Resolver(*biblioteca, l->GetOPCItemName, "GetOPCItemName");
    Resolver(*biblioteca, l->AddOPCItem, "AddOPCItem");
    Resolver(*biblioteca, l->ReadOPCItem, "ReadOPCItem");
    Resolver(*biblioteca, l->ConvertFileTimeToVBDate, "ConvertFileTimeToVBDate");
    Resolver(*biblioteca, l->WriteOPCItem, "WriteOPCItem");
    Resolver(*biblioteca, l->RemoveOPCItem, "RemoveOPCItem");
    Resolver(*biblioteca, l->RemoveOPCGroup, "RemoveOPCGroup");
    Resolver(*biblioteca, l->DisconnectOPC, "DisconnectOPC");
    Resolver(*biblioteca, l->WaitOPCItemChange, "WaitOPCItemChange", false);
    return c;
}

}  // namespace

const OpcLibrary& OpcLibrary::LoadConfigured() {
    return Load(Setting("opc/client_library", "libwtclient.so"));
}

// A relative name is resolved against the executable's folder; an absolute name is kept as it is.
// The absolute path is the cache key, so two spellings of the same relative name share one load.
const OpcLibrary& OpcLibrary::Load(const std::string& fileName) {
    static std::mutex trava;
    static std::map<QString, std::unique_ptr<Carregada>> carregadas;
    const QString caminho = QDir(QCoreApplication::applicationDirPath())
                                .absoluteFilePath(QString::fromStdString(fileName));
    // The lock is held across the load itself, so concurrent first calls load the library only
    // once.
    std::lock_guard lock(trava);
    auto& l = carregadas[caminho];
    // If Carregar throws, the entry inserted by operator[] stays null, so the next call for that
    // path tries to load again.
    if (!l)
        l = Carregar(caminho, fileName);
    return l->funcoes;
}

std::string OpcText(const OpcValue& value) {
    switch (value.kind) {
        case OPC_VALUE_TEXT:
            // strnlen stops at the array's end, so text that fills the buffer with no NUL
            // terminator is still read within bounds.
            return std::string(value.text, strnlen(value.text, sizeof value.text));
        case OPC_VALUE_INTEGER:
            return std::to_string(value.integer);
        case OPC_VALUE_REAL:
            return FloatToStr(value.real);
        default:
            return {};
    }
}

OpcValue OpcTextValue(const std::string& text) {
    OpcValue value{};
    value.kind = OPC_VALUE_TEXT;
    // Leaves room for one byte, which stays zero from value{}, so the stored text is always
    // NUL-terminated.
    const std::string_view fits = Utf8Prefix(text, sizeof value.text - 1);
    std::memcpy(value.text, fits.data(), fits.size());
    return value;
}

// Traces: {"65", "", "66"} skips the empty text and gives "AB" converted from device text,
// returning true. {"65", "300", "66"} stops at 300, so the record holds only the converted "A" and
// the result is false.
bool OpcRecordOfItems(const std::vector<std::string>& texts, std::string& record) {
    std::string codes;
    bool valid = true;
    for (const std::string& text : texts) {
        if (text.empty())
            continue;
        const auto code = TryStrToInt(text);
        if (!code || *code < 0 || *code > 255) {
            valid = false;
            break;
        }
        codes += static_cast<char>(*code);
    }
    record = DeviceTextToUtf8(codes);
    return valid;
}

}  // namespace pa::platform
