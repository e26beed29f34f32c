// The allowed-controllers list: addresses and CIDR ranges, and a list with an invalid entry that
// refuses every peer instead of allowing any.
#include "station/controladores_permitidos.h"

#include <gtest/gtest.h>

namespace pa::station {
namespace {

TEST(ControladoresPermitidos, AllowsTheListedAddressesAndRangesAndNobodyWhileAnEntryIsInvalid) {
    // Each case lists the entries, the peers to allow and to refuse, and what Invalidas must
    // report. An empty or blank-only list allows any peer, while one invalid entry refuses even
    // the addresses listed beside it.
    const struct {
        const char* caso;
        std::vector<std::string> lista;
        std::vector<std::string> permitidos, recusados;
        std::vector<std::string> invalidas;
    } casos[] = {
        {"an empty list", {}, {"127.0.0.1", "10.1.2.3", "::1"}, {}, {}},
        {"blanks and empty entries only", {" ", ""}, {"10.1.2.3"}, {}, {}},
        {"one address",
         {" 10.0.0.21 "},
         {"10.0.0.21", "::ffff:10.0.0.21"},
         {"10.0.0.22", "::1"},
         {}},
        {"an IPv4 range", {"10.0.0.0/24"}, {"10.0.0.1", "10.0.0.254"}, {"10.0.1.1"}, {}},
        {"a range written with its host bits", {"10.0.0.77/30"}, {"10.0.0.76"}, {"10.0.0.80"}, {}},
        {"an IPv6 range", {"fd00::/64"}, {"fd00::5"}, {"fd01::5", "10.0.0.1"}, {}},
        {"an IPv4-mapped address", {"::ffff:127.0.0.1"}, {"127.0.0.1"}, {"127.0.0.2"}, {}},
        {"an address and a range",
         {"10.0.0.21", "192.168.5.0/24"},
         {"192.168.5.9", "10.0.0.21"},
         {"10.0.0.22"},
         {}},
        {"a host name beside a good address",
         {"10.0.0.21", "controlador.local"},
         {},
         {"10.0.0.21", "127.0.0.1"},
         {"controlador.local"}},
        {"a typo", {"10.0.0.256"}, {}, {"10.0.0.1", "127.0.0.1"}, {"10.0.0.256"}},
        {"a prefix too long", {"10.0.0.0/33"}, {}, {"10.0.0.1"}, {"10.0.0.0/33"}},
        {"a range without its prefix", {"10.0.0.0/"}, {}, {"10.0.0.1"}, {"10.0.0.0/"}},
    };
    for (const auto& c : casos) {
        // Names the failing case in every assertion's output.
        SCOPED_TRACE(c.caso);
        const ControladoresPermitidos lista(c.lista);
        for (const std::string& e : c.permitidos)
            EXPECT_TRUE(lista.Permite(QHostAddress(QString::fromStdString(e)))) << e;
        for (const std::string& e : c.recusados)
            EXPECT_FALSE(lista.Permite(QHostAddress(QString::fromStdString(e)))) << e;
        // The invalid entries come back as written, and the vector is empty whenever every entry
        // parsed or was blank.
        EXPECT_EQ(lista.Invalidas(), c.invalidas);
    }
}

}  // namespace
}  // namespace pa::station
