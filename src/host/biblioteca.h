// The library's lifetime: what loading creates and LibExit frees.
#pragma once

namespace pa {

void InicializarBiblioteca();  // library load
void FinalizarBiblioteca();    // LibExit

}  // namespace pa
