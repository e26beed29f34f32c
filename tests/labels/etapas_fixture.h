// What the tests of a label run's steps share: a demo box of contra filé ready to record, SQL
// helpers on the library's database, and a second station's session on the same ERP.
#pragma once

#include <string>
#include <utility>

#include "common/value.h"
#include "labels/etiqueta.h"
#include "support/fresh_erp.h"
#include "tests/platform/recorded_messages.h"

struct sqlite3;

namespace pa::labels::test {

using Parametros = std::initializer_list<std::pair<const char*, Value>>;

// Runs a statement on the library's database; numbers bind as floats, anything else as text.
void Executar(const std::string& sql, Parametros p = {});
// The first column of the first row; Null without rows.
Value Valor(const std::string& sql, Parametros p = {});

// A box of the demo's order 101 (item 1011, contra filé 123456, lot 1) on line 1, numbered
// `caixa`, to be recorded and shelved on the product's shelves; nothing is printed.
TEtiqueta CaixaDemo(const std::string& caixa);

class EtapasTest : public pa::test::ErpTest {
  protected:
    void TearDown() override;
    // Attaches a second session on the same ERP under `nome`, as another station has.
    void SegundaSessao(const std::string& nome);

    pa::test::RecordedMessages mensagens;

  private:
    sqlite3* segunda_ = nullptr;
};

}  // namespace pa::labels::test
