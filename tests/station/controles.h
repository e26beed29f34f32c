// A station window's control by its name, as the host finds it: the test fails at once when the
// window has none of that name and type.
#pragma once

#include <QObject>
#include <stdexcept>
#include <string>

namespace pa::test {

template <class T>
T* Controle(const QObject* janela, const char* nome) {
    if (T* controle = janela->findChild<T*>(nome))
        return controle;
    throw std::logic_error(std::string("the station window has no control ") + nome);
}

}  // namespace pa::test
