// Small database look-ups and workstation facts shared by the whole library. Each routine runs
// one statement on its own query and keeps no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/value.h"

namespace pa {

TDateTime DataHoraServidor();
// Next value of a sequence; any failure becomes "Sequence <name> não existe!".
double ProximoValorSequencia(const std::string& nomeSequencia);
std::string UsuarioAtual();
Value EmpresaAtual();
// "<Todas>" for a code of 0 or less; the company's name in upper case; "" when unknown.
std::string NomeEmpresa(double codigo);
// One column of one row by key; Null when no row. Table, field, key field and condition are
// fixed by the calling code, never operator input.
Value BuscarCampo(const std::string& tabela, const std::string& campo,
                  const std::string& campoChave, const Value& valorChave,
                  const std::string& condicao = {});
Value BuscarConfiguracao(const std::string& coluna);
void ExcluirClausulaIn(int32_t chave);
// Numbers go to NUMERO, dates to DATA, texts to CARACTER; anything else is "Tipo de dado
// inválido!" and nothing is inserted.
void InserirClausulaIn(int32_t chave, const Value& valor);
void RegistrarUsoLayout(const std::string& nomeBanco, double idLayout);
// The host's session parameters ("*BDE*" rows) as NAME=VALUE lines; the rows are consumed.
std::string LerParametrosSessao();
// One session row's line: its name without "*BDE*", "=", its value, both on one line (a line
// break is a blank), and the line break.
std::string LinhaParametroSessao(std::string nome, std::string valor);
// The value of the first of `linhas` (NAME=VALUE) named `nome`; empty when none is.
std::string ValorParametro(const std::vector<std::string>& linhas, const std::string& nome);

// The workstation's name: the remote-desktop client's when usable, else the computer's.
std::string NomeTerminal();
// Pairs of hexadecimal digits as bytes, read as UTF-16 code units low byte first ("41004200" is
// "AB"); odd trailing digits and bytes are ignored, decoding stops at the first pair that is
// not hexadecimal.
std::u16string DecodificarHexUnicode(const std::string& hex);

}  // namespace pa
