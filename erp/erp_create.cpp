// erp_create: builds a new ERP database, on SQLite or PostgreSQL, with or without demo data.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "erp/erp.h"

namespace {

int Usage() {
    std::cerr << "usage: erp_create --sqlite DIR [--demo]\n"
                 "       erp_create --postgres CONNINFO [--demo]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sqlite, postgres;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--demo") {
            demo = true;
        } else if ((arg == "--sqlite" || arg == "--postgres") && i + 1 < argc) {
            (arg == "--sqlite" ? sqlite : postgres) = argv[++i];
        } else {
            return Usage();
        }
    }
    if (sqlite.empty() == postgres.empty())
        return Usage();
    try {
        if (!sqlite.empty()) {
            erp::CreateSqlite(sqlite, demo);
            std::cout << "ERP created in " << sqlite << (demo ? " with demo data" : "") << "\n";
        } else {
            erp::CreatePostgres(postgres, demo);
            std::cout << "ERP created" << (demo ? " with demo data" : "") << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "erp_create: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
