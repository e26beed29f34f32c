/*
 * Probes the X server named by DISPLAY before Qt starts: it returns the reason when the server
 * refuses, and nullopt when X is not the chosen platform.
 */
#include "tools/host/tela.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace {

std::string_view Variavel(const char* nome) {
    const char* valor = std::getenv(nome);
    return valor ? valor : "";
}

}  // namespace

std::optional<std::string> TelaIndisponivel() {
    const std::string_view plataforma = Variavel("QT_QPA_PLATFORM");
    const std::string_view display = Variavel("DISPLAY");
    const std::string_view wayland = Variavel("WAYLAND_DISPLAY");
    // X is assumed when QT_QPA_PLATFORM starts with xcb, or when neither it nor WAYLAND_DISPLAY is
    // set.
    const bool x = plataforma.starts_with("xcb") || (plataforma.empty() && wayland.empty());
    if (!x || display.empty())
        return std::nullopt;
    xcb_connection_t* conexao = xcb_connect(display.data(), nullptr);
    const int erro = xcb_connection_has_error(conexao);
    xcb_disconnect(conexao);
    if (erro == 0)
        return std::nullopt;
    return "o servidor X de DISPLAY=" + std::string(display) + " não responde";
}
