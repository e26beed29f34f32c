// The GS1-128 barcodes of a filled ZPL label checked before the label is printed, so that a
// carton never carries a code that scanners refuse: every application identifier (AI) known,
// its data of the right length and characters, the GTIN, SSCC and GLN check digits right, its
// dates existing, and the whole within the 48 data characters of the symbol. libzint's encoder,
// in its strict mode, then encodes what these checks let through, as the last word.
//
// A ZPL field is a GS1-128 barcode when its barcode is Code 128 (^BC) in UCC/EAN mode (the
// sixth parameter D: "(01)07891234567895(10)L1", the printer leaving out the parentheses and the
// spaces) or its data starts with the FNC1 (">8", after a start code such as ">;"), a further
// ">8" ending an element whose length is not fixed. ^FH escapes in the data count as the
// characters they stand for, and the Mod 10 check digit that ^BC's UCC check digit (its fifth
// parameter Y) has the printer add to digits counts as the data's last.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pa::labels {

// The label's check before it is printed, as the setting labels/check_gs1 asks (made unless it
// is 0, false, off or no, for plants whose layouts are not GS1): a field that is not sound
// throws the label's failure (ErroEtiqueta) naming the layout `idLayout`, the field and the AI.
void ConferirCodigosGs1(std::string_view zpl, const std::string& idLayout);

// What is wrong with the first GS1-128 field of the label that is not sound, naming the field
// by its origin (^FO) and the AI; nothing when every such field is sound (or there is none).
std::optional<std::string> ProblemaCodigosGs1(std::string_view zpl);

}  // namespace pa::labels
