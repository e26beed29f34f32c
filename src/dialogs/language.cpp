/*
 * Keeps the chosen language and the translators installed for it in one function-local static.
 * SelecionarIdioma removes the previous choice's translators, records the language, and for
 * Spanish or English loads every matching catalogue under ":/i18n", keeping only those that both
 * load and install; IdiomaAtivo reads the recorded number back.
 */
#include "dialogs/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>
#include <memory>
#include <vector>

namespace pa::dialogs {
namespace {

struct Installed {
    int idioma = IdiomaPortugues;
    std::vector<std::unique_ptr<QTranslator>> translators;

    void clear() {
        for (auto& t : translators)
            QCoreApplication::removeTranslator(t.get());
        translators.clear();
    }
    // Static destruction can run after the application object is gone, so translators are removed
    // only while one still exists.
    ~Installed() {
        if (QCoreApplication::instance())
            clear();
    }
};

Installed& installed() {
    static Installed i;
    return i;
}

// Portuguese has no catalogue: null means "no translators".
const char* Suffix(int idioma) {
    switch (idioma) {
        case IdiomaEspanhol:
            return "_es.qm";
        case IdiomaIngles:
            return "_en.qm";
        default:
            return nullptr;
    }
}

}  // namespace

void SelecionarIdioma(int idioma) {
    Installed& state = installed();
    state.clear();
    const char* suffix = Suffix(idioma);
    // An unknown number, say 7, yields no suffix and is recorded as 1.
    state.idioma = suffix ? idioma : IdiomaPortugues;
    // Installing or removing a translator posts the change event that makes open windows
    // retranslate.
    if (!suffix)
        return;
    const QDir catalogues(":/i18n");
    for (const QString& file : catalogues.entryList({QString("*") + suffix}, QDir::Files)) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(catalogues.filePath(file)) &&
            QCoreApplication::installTranslator(translator.get()))
            state.translators.push_back(std::move(translator));
    }
}

int IdiomaAtivo() {
    return installed().idioma;
}

}  // namespace pa::dialogs
