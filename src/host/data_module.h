// The library's data module: the one connection "Data_Base", its parameters and the language.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/station_log.h"
#include "producao_automatizada.h"

namespace pa {

class TDataModule_Library {
  public:
    TDataModule_Library();  // runs DataModuleCreate
    ~TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    // Attaches the host's handle as "Data_Base", replaces the parameters with the host's session
    // parameters and selects the language. Errors reach the caller; the handle stays attached.
    void AdotarConexao(const PA_HandleBanco& handle);

    // Prepares a connection the library opened itself: role, server formats, company.
    void Database1AfterConnect();

    // The connection parameters as NAME=VALUE lines (the configured set until DBSync).
    const std::vector<std::string>& Parametros() const { return parametros_; }
    std::string Parametro(const std::string& nome) const;

    int Idioma() const { return idioma_; }  // 1 Portuguese, 2 Spanish, 3 English
    static const char* NomeIdioma(int idioma);

    // The control texts loaded from "traducaodevexpress.ini" beside the host's executable
    // (empty when the file is absent); DBSync applies them to the toolkit's texts.
    const std::map<std::string, std::string>& TextosControles() const { return textosControles_; }

  private:
    void DataModuleCreate();
    void ConfigurarConexaoPropria();

    platform::StationLog log_;  // first: the log is there before anything happens
    std::vector<std::string> parametros_;
    int idioma_ = 1;
    std::map<std::string, std::string> textosControles_;
};

// The library-wide instance (null before load and after LibExit).
extern TDataModule_Library* DataModule_Library;

}  // namespace pa
