// How one controller connection's bytes become reading records, whatever the reads cut.
#include "station/enquadramento_registros.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pa::station {
namespace {

using Registros = std::vector<std::pair<std::string, bool>>;  // text, refused

// Turns records into text and refused-flag pairs so whole vectors compare with EXPECT_EQ and print
// readably.
Registros Textos(const std::vector<RegistroRecebido>& registros) {
    Registros textos;
    for (const RegistroRecebido& r : registros)
        textos.emplace_back(r.texto.toStdString(), r.recusado);
    return textos;
}

// Every read in turn, then the end of the wait when `encerrar`.
Registros Enquadrar(const std::vector<std::string>& leituras, bool encerrar) {
    // A fresh framer for each call, so no case inherits leftover bytes.
    EnquadramentoRegistros quadro;
    std::vector<RegistroRecebido> registros;
    for (const std::string& leitura : leituras)
        for (RegistroRecebido& r : quadro.Receber(QByteArrayView(leitura)))
            registros.push_back(std::move(r));
    // Encerrar yields at most one record, made of the bytes still waiting, and after it nothing
    // may be waiting.
    if (encerrar)
        if (std::optional<RegistroRecebido> r = quadro.Encerrar())
            registros.push_back(std::move(*r));
    EXPECT_FALSE(encerrar && quadro.Aguardando());
    return Textos(registros);
}

// Both sample records end in g, the byte a record is cut at.
const std::string kA = "0000010010001234501R1R04%18000g";
const std::string kB = "0000010010001234502R1R04%17500g";

TEST(EnquadramentoRegistros, RecordsBackToBackComeOutTheSameWhereverTheStreamIsCut) {
    // The CR LF after kB is not dropped: it becomes the start of the third record, as esperados
    // shows.
    const std::string fluxo = kA + kB + "\r\n" + kA;
    const Registros esperados = {{kA, false}, {kB, false}, {"\r\n" + kA, false}};
    // Every cut from 0 to the full length is tried, including empty first and last reads, and then
    // a read per byte; the records must not depend on the cut.
    for (size_t corte = 0; corte <= fluxo.size(); ++corte)
        EXPECT_EQ(Enquadrar({fluxo.substr(0, corte), fluxo.substr(corte)}, false), esperados)
            << "cut at " << corte;
    std::vector<std::string> bytes;
    for (char c : fluxo)
        bytes.emplace_back(1, c);
    EXPECT_EQ(Enquadrar(bytes, false), esperados);
}

TEST(EnquadramentoRegistros, WhatWaitsWithoutItsGBecomesItsRecordOnlyWhenTheWaitEnds) {
    // Fifty bytes over the maximum and free of g, to cross the size limit.
    const std::string longa(kTamanhoMaximoRegistro + 50, '7');
    // A tail without a g joins the previous record only when the wait ends. Bytes beyond
    // kTamanhoMaximoRegistro are dropped and the record is refused. Blanks alone are never a
    // record, but a record's worth of blanks followed by data is refused.
    const struct {
        const char* caso;
        std::vector<std::string> leituras;
        Registros antes;   // delivered by the reads
        Registros depois;  // delivered when the wait ends
    } casos[] = {
        {"a record followed by blanks is whole at once", {kA + "\r\n"}, {{kA, false}}, {}},
        {"blanks alone are no record", {"\r\n", " "}, {}, {}},
        {"a tail that never gets a g is the record's own",
         {kA + "0000", "000000"},
         {},
         {{kA + "0000000000", false}}},
        {"a tail that gets its g is the next record",
         {kA + "00000", "10010001234502R1R04%17500g"},
         {{kA, false}, {kB, false}},
         {}},
        {"bytes without a g and no record before are refused",
         {"000001", "001000123"},
         {},
         {{"000001001000123", true}}},
        {"too long a record is refused at its g, the next one is whole",
         {longa.substr(0, 100), longa.substr(100) + "g" + kA},
         {{longa.substr(0, kTamanhoMaximoRegistro), true}, {kA, false}},
         {}},
        {"too long a tail is refused with its record",
         {kA + longa},
         {},
         {{(kA + longa).substr(0, kTamanhoMaximoRegistro), true}}},
        {"a flood without a g keeps only what a record holds",
         {std::string(1 << 20, '5'), std::string(1 << 20, '5')},
         {},
         {{std::string(kTamanhoMaximoRegistro, '5'), true}}},
        {"bytes beyond a record's worth of blanks are an incomplete record",
         {std::string(kTamanhoMaximoRegistro, '\r'), "0000010010"},
         {},
         {{std::string(kTamanhoMaximoRegistro, '\r'), true}}},
        {"blanks beyond a record's worth of blanks are still no record",
         {std::string(kTamanhoMaximoRegistro + 10, ' ')},
         {},
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The same reads are framed twice from scratch: without Encerrar only antes comes out, and
        // with it depois follows.
        EXPECT_EQ(Enquadrar(c.leituras, false), c.antes);
        Registros todos = c.antes;
        todos.insert(todos.end(), c.depois.begin(), c.depois.end());
        EXPECT_EQ(Enquadrar(c.leituras, true), todos);
    }
}

TEST(EnquadramentoRegistros, TheWaitRunsOnlyWhileBytesWaitForTheirG) {
    EnquadramentoRegistros quadro;
    // Empty at first, waiting after 10 bytes of kA, and done once the rest brings its g.
    EXPECT_FALSE(quadro.Aguardando());
    quadro.Receber(QByteArrayView(kA.substr(0, 10)));
    EXPECT_TRUE(quadro.Aguardando());
    EXPECT_EQ(Textos(quadro.Receber(QByteArrayView(kA.substr(10)))), Registros({{kA, false}}));
    EXPECT_FALSE(quadro.Aguardando());
}

// Aplipack: each read in turn, the messages they complete.
std::vector<std::string> MensagensDe(const std::vector<std::string>& leituras) {
    // One parser for every read, so a line cut across reads is joined.
    MensagensAplipack mensagens;
    std::vector<std::string> textos;
    for (const std::string& leitura : leituras)
        for (const QByteArray& m : mensagens.Receber(QByteArrayView(leitura)))
            textos.push_back(m.toStdString());
    return textos;
}

TEST(MensagensAplipack, LineEndsCutTheMessagesWhereverTheReadsFallAndEachReadIsOneWithoutThem) {
    const std::string a = "xx1234501x123456R04x18.00";
    const std::string b = "xx1234502x123456R04x17.50";
    struct Caso {
        const char* nome;
        std::vector<std::string> leituras;
        std::vector<std::string> mensagens;
    };
    // CR, LF or CR LF each end a line, blank lines give nothing, and blanks around a message are
    // trimmed. A read holding no line end at all is one message, while a tail after the last line
    // end waits for the next read.
    const Caso casos[] = {
        {"one message a read, no line ends", {a, b}, {a, b}},
        {"two messages in one read", {a + "\r\n" + b + "\r\n"}, {a, b}},
        {"LF or CR alone", {a + "\n" + b + "\r"}, {a, b}},
        {"a message over two reads", {a + "\r\n" + b.substr(0, 7), b.substr(7) + "\r\n"}, {a, b}},
        {"its line end in the next read", {a, "\r\n"}, {a}},
        {"blanks around, empty lines", {"  " + a + " \r\n\r\n \r\n"}, {a}},
        {"the same message twice stays twice", {a + "\r\n" + a + "\r\n"}, {a, a}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MensagensDe(c.leituras), c.mensagens) << c.nome;
}

TEST(MensagensAplipack, ALineLongerThanARecordIsNotHeldWithoutEnd) {
    // One byte over the record limit with no line end is still delivered as its own message, after
    // the xx line.
    const std::string longa(kTamanhoMaximoRegistro + 1, '9');
    EXPECT_EQ(MensagensDe({"xx\r\n", longa}), (std::vector<std::string>{"xx", longa}));
}

}  // namespace
}  // namespace pa::station
