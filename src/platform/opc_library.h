// The OPC client library of an Asuan line (include/opc_client.h), loaded at run time from the
// folder of the host's executable and kept loaded until the process ends.
#pragma once

#include <string>
#include <vector>

#include "opc_client.h"

namespace pa::platform {

struct OpcLibrary {
    // The library named fileName (setting opc/client_library; a relative name is looked up in
    // the folder of the executable), loaded on its first use. Throws std::runtime_error with
    // "Ocorreu uma falha na carga da biblioteca dinâmica "NAME"!" when the file does not exist,
    // with the system's message when it does not load, and when an entry point is missing.
    static const OpcLibrary& Load(const std::string& fileName);
    // The library of the setting opc/client_library (default libwtclient.so), as Load loads it.
    static const OpcLibrary& LoadConfigured();

    decltype(&::ConnectOPC) ConnectOPC;
    decltype(&::AddOPCGroup) AddOPCGroup;
    decltype(&::NumberOfOPCItems) NumberOfOPCItems;
    decltype(&::GetOPCItemName) GetOPCItemName;
    decltype(&::AddOPCItem) AddOPCItem;
    decltype(&::ReadOPCItem) ReadOPCItem;
    decltype(&::ConvertFileTimeToVBDate) ConvertFileTimeToVBDate;
    decltype(&::WriteOPCItem) WriteOPCItem;
    decltype(&::RemoveOPCItem) RemoveOPCItem;
    decltype(&::RemoveOPCGroup) RemoveOPCGroup;
    decltype(&::DisconnectOPC) DisconnectOPC;
    // Null when the library does not offer it.
    decltype(&::WaitOPCItemChange) WaitOPCItemChange;
};

// An item's value as the station reads it: text as it stands, numbers in the station's format,
// nothing for an empty value.
std::string OpcText(const OpcValue& value);
// A text value for a write; what does not fit the value's text is cut, never inside a character.
OpcValue OpcTextValue(const std::string& text);

// A box's record from the texts of its data items, in order: each non-empty text is the code, 0
// to 255, of one character of the controller's 8-bit text; `record` is that text as UTF-8 (a code
// 0 as "?"). False when a text is no such code: `record` then holds the characters before it.
bool OpcRecordOfItems(const std::vector<std::string>& texts, std::string& record);

}  // namespace pa::platform
