/*
 * Installs a single application-wide QTranslator built from the control texts. It is kept in a
 * function-local static so that a later call can remove it before installing a replacement. The
 * translator answers only contexts whose name starts with 'Q', looking each source text up in its
 * hash.
 */
#include "dialogs/textos_controles.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>
#include <memory>

#include "platform/ui_thread_call.h"

namespace pa::dialogs {
namespace {

// Answers for the toolkit's contexts only (its classes are named Q...).
class TradutorTextosControles final : public QTranslator {
  public:
    explicit TradutorTextosControles(const std::map<std::string, std::string>& textos) {
        for (const auto& [chave, texto] : textos)
            textos_.insert(QString::fromStdString(chave), QString::fromStdString(texto));
    }
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        // An empty result tells Qt that there is no translation here, so other translators or the
        // source text apply.
        if (!context || context[0] != 'Q' || !sourceText)
            return {};
        return textos_.value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return textos_.isEmpty(); }

  private:
    QHash<QString, QString> textos_;
};

std::unique_ptr<TradutorTextosControles>& Aplicado() {
    static std::unique_ptr<TradutorTextosControles> tradutor;
    return tradutor;
}

}  // namespace

void AplicarTextosControles(const std::map<std::string, std::string>& textos) {
    Q_ASSERT(platform::OnUiThread());
    std::unique_ptr<TradutorTextosControles>& aplicado = Aplicado();
    // Removed before it is destroyed, so the application never holds a dangling translator.
    if (aplicado && QCoreApplication::instance())
        QCoreApplication::removeTranslator(aplicado.get());
    aplicado.reset();
    // A reset with no texts, or with no application, leaves nothing installed.
    if (textos.empty() || !QCoreApplication::instance())
        return;
    aplicado = std::make_unique<TradutorTextosControles>(textos);
    QCoreApplication::installTranslator(aplicado.get());
}

}  // namespace pa::dialogs
