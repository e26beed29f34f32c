// Any line from the OPC bridge, and any change notification of a box's items: reading the line
// never fails; an item's value keeps its text (up to a NUL) zero-terminated in its buffer, whole
// when it fits and else cut at a character, so it stays the UTF-8 the bridge sent; and the items'
// texts make a record of at most one character an item, valid UTF-8 without a NUL, whatever they
// hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "opcua/client/client.h"
#include "platform/opc_library.h"

namespace {

using pa::opcua::Client;

bool Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8().toStdString() ==
           s;
}

size_t Caracteres(const std::string& utf8) {
    size_t n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

[[noreturn]] void Falha(const char* propriedade, const std::string& texto) {
    std::fprintf(stderr, "%s: \"%s\"\n", propriedade, texto.c_str());
    std::abort();
}

// A line as the bridge writes a change of the group's items.
std::string LinhaDeMudanca(FuzzedDataProvider& in) {
    static const char* const kTipos[] = {"t", "i", "r", "e", "x"};
    QJsonArray mudancas;
    for (int n = in.ConsumeIntegralInRange(0, 34); n > 0; --n) {
        QJsonObject valor{{"k", kTipos[in.ConsumeIntegralInRange(0, 4)]},
                          {"good", in.ConsumeBool()},
                          {"ts", QString::number(in.ConsumeIntegral<uint64_t>())}};
        if (in.ConsumeBool())
            valor["v"] = in.ConsumeFloatingPoint<double>();
        else
            valor["v"] = QString::fromStdString(in.ConsumeRandomLengthString(300));
        mudancas.append(QJsonObject{{"group", 1}, {"item", n}, {"value", valor}});
    }
    return QJsonDocument(QJsonObject{{"ev", "change"}, {"changes", mudancas}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string linha =
        in.ConsumeBool() ? LinhaDeMudanca(in) : in.ConsumeRemainingBytesAsString();
    // As the bridge's reader takes a line.
    const QJsonObject mensagem =
        QJsonDocument::fromJson(QByteArray(linha.data(), static_cast<qsizetype>(linha.size())))
            .object();
    if (mensagem.value("ev").toString() != "change")
        return 0;
    std::vector<std::string> textos;
    for (const QJsonValue& mudanca : mensagem.value("changes").toArray()) {
        const Client::Sample amostra = Client::ToSample(mudanca["value"]);
        const OpcValue& v = amostra.value;
        if (strnlen(v.text, OPC_TEXT_SIZE) == OPC_TEXT_SIZE)
            Falha("text without its zero", "");
        if (v.kind == OPC_VALUE_TEXT) {
            // A zero-terminated text ends at its first NUL.
            std::string enviado = mudanca["value"]["v"].toString().toStdString();
            enviado.resize(std::min(enviado.size(), enviado.find('\0')));
            const std::string texto(v.text);
            if (enviado.compare(0, texto.size(), texto) != 0 || !Utf8(texto) ||
                (enviado.size() < OPC_TEXT_SIZE && texto != enviado))
                Falha("text not the one sent, or cut inside a character", texto);
        }
        textos.push_back(pa::platform::OpcText(v));
    }
    std::string registro;
    pa::platform::OpcRecordOfItems(textos, registro);
    if (!Utf8(registro) || registro.find('\0') != std::string::npos ||
        Caracteres(registro) > textos.size())
        Falha("record not UTF-8, with a NUL, or longer than its items", registro);
    return 0;
}
