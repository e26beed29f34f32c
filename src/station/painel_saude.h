// The line's health on screen, readable from a few metres: the line's vendor, one indicator per
// device the line has (green, amber, red, grey while nothing is known) with a short text, and a
// red banner while the line cannot record boxes that stays until the cause is gone.
#pragma once

#include <QFrame>
#include <QTimer>
#include <chrono>

class QLabel;

namespace pa::station {

class SaudeLinha;

class PainelSaude : public QFrame {
    Q_OBJECT
  public:
    // Setting station/controller_absent_s: how long the line may have no controller connected
    // before the banner says so (default 300 s).
    static std::chrono::seconds AusenciaMaximaControlador();

    // `ausenciaMaxima`: AusenciaMaximaControlador() unless a test gives its own.
    PainelSaude(SaudeLinha& saude, std::chrono::seconds ausenciaMaxima, QWidget* parent = nullptr);

    // Shows the model's state now (the model's changes, coalesced, and a timer call it).
    void Atualizar();

  private:
    SaudeLinha& saude_;
    const std::chrono::seconds ausenciaMaxima_;
    QLabel* fornecedor_;
    QLabel* caixas_;  // the last box's time and the records waiting
    QLabel* indicadores_[5];
    QLabel* faixa_;
    QTimer relogio_;  // the banner of an absence and the texts' times follow the clock
    // The model's changes are shown at most a few times a second, however fast boxes come: a
    // box's change is not a repaint.
    QTimer pendente_;
};

}  // namespace pa::station
