// The user-interface language: 1 Portuguese (the texts in the code), 2 Spanish, 3 English.
//
// Every module embeds its compiled translations as resources under ":/i18n/", one file per
// catalogue and language named <catalogue>_es.qm or <catalogue>_en.qm; choosing a language
// installs all catalogues of that language, and open windows retranslate on the change event.
#pragma once

namespace pa::dialogs {

enum Idioma { IdiomaPortugues = 1, IdiomaEspanhol = 2, IdiomaIngles = 3 };

// Any other number selects Portuguese.
void SelecionarIdioma(int idioma);
int IdiomaAtivo();

}  // namespace pa::dialogs
