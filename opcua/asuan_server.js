// The Asuan conveyor controller's OPC UA server, run as the child process of the C++
// AsuanSimulator. It publishes the identifier item, the data items and the acknowledge item in
// namespace 1 and plays the controller's side of the handshake:
//   - a box is offered (data items, then identifier "1") only while the acknowledge item is "1";
//   - the station's "0" takes the box away (identifier "0") inside the write, before the server
//     confirms it;
//   - the next box goes after the next "1", pauseMs later.
// Its one argument is a JSON object of settings (see `settings` below). Lines on stdin are JSON
// objects: {"box": "<record>"} queues a box. Lines on stdout are JSON events: listening, offered,
// taken (with the record-to-acknowledge latency in nanoseconds), sessions. It ends when stdin
// closes.
"use strict";

require("./stdio");
const readline = require("readline");
const {
    OPCUAServer,
    Variant,
    DataType,
    StatusCodes,
    MessageSecurityMode,
    SecurityPolicy,
} = require("node-opcua");

const settings = Object.assign(
    {
        port: 4840,
        ident: "ns=1;s=Asuan.Ident",
        data: "ns=1;s=Asuan.Dados",
        ack: "ns=1;s=Asuan.Ack",
        items: 32,
        pauseMs: 0,
        missing: "", // a node id left out of the address space
        badData: -1, // index of a data item that holds "4A" instead of a code
        rejectSessions: false,
    },
    JSON.parse(process.argv[2] || "{}"),
);

function emit(event) {
    process.stdout.write(JSON.stringify(event) + "\n");
}

function fail(message) {
    process.stderr.write(`asuan_server: ${message}\n`);
    process.exit(1);
}

// The browse name of a node id "ns=1;s=Name": the name.
function nameOf(nodeId) {
    const at = nodeId.indexOf(";s=");
    return at >= 0 ? nodeId.slice(at + 3) : nodeId;
}

async function main() {
    const server = new OPCUAServer({
        port: settings.port,
        hostname: "127.0.0.1",
        alternateHostname: ["127.0.0.1"],
        securityModes: [MessageSecurityMode.None],
        securityPolicies: [SecurityPolicy.None],
        // Sessions are anonymous: a server that refuses anonymous users rejects every one.
        allowAnonymous: !settings.rejectSessions,
        buildInfo: { productName: "AsuanSimulator" },
    });
    await server.initialize();

    const addressSpace = server.engine.addressSpace;
    const namespace = addressSpace.getOwnNamespace();
    const folder = namespace.addFolder(addressSpace.rootFolder.objects, { browseName: "Asuan" });

    function addVariable(nodeId, dataType, value) {
        if (nodeId === settings.missing) return null;
        return namespace.addVariable({
            componentOf: folder,
            nodeId,
            browseName: nameOf(nodeId),
            dataType,
            minimumSamplingInterval: 0,
            accessLevel: "CurrentRead | CurrentWrite",
            userAccessLevel: "CurrentRead | CurrentWrite",
            value,
        });
    }

    const ident = addVariable(settings.ident, "String", { dataType: DataType.String, value: "0" });
    const data = [];
    for (let i = 0; i < settings.items; ++i)
        data.push(addVariable(`${settings.data}[${i}]`, "BaseDataType", { dataType: DataType.Null }));
    const ack = addVariable(settings.ack, "String", { dataType: DataType.String, value: "0" });

    const queue = [];
    let offered = null; // {record, at}
    let acknowledge = "0";
    let pauseTimer = null;
    let boxesDone = 0;

    function set(variable, variant) {
        if (variable) variable.setValueFromSource(variant, StatusCodes.Good);
    }

    function offer() {
        pauseTimer = null;
        if (offered || acknowledge !== "1" || queue.length === 0) return;
        const record = queue.shift();
        data.forEach((item, i) => {
            if (i === settings.badData) set(item, new Variant({ dataType: DataType.String, value: "4A" }));
            else if (i < record.length)
                set(item, new Variant({ dataType: DataType.Int32, value: record.charCodeAt(i) }));
            else set(item, new Variant({ dataType: DataType.Null }));
        });
        set(ident, new Variant({ dataType: DataType.String, value: "1" }));
        offered = { record, at: process.hrtime.bigint() };
        emit({ ev: "offered", record });
    }

    function scheduleOffer() {
        if (pauseTimer || offered) return;
        if (settings.pauseMs > 0 && boxesDone > 0) pauseTimer = setTimeout(offer, settings.pauseMs);
        else offer();
    }

    // Runs inside the station's write, before the server answers it.
    if (ack)
        ack.on("value_changed", (dataValue) => {
            const text = String(dataValue.value.value ?? "");
            if (text === acknowledge) return;
            acknowledge = text;
            emit({ ev: "ack", value: text });
            if (text === "0" && offered) {
                set(ident, new Variant({ dataType: DataType.String, value: "0" }));
                const latencyNs = (process.hrtime.bigint() - offered.at).toString();
                emit({ ev: "taken", record: offered.record, latencyNs });
                offered = null;
                ++boxesDone;
            } else if (text === "1") {
                scheduleOffer();
            }
        });

    let sessions = 0;
    server.on("create_session", () => emit({ ev: "sessions", count: ++sessions }));
    server.on("session_closed", () => emit({ ev: "sessions", count: --sessions }));

    await server.start();
    emit({ ev: "listening", port: server.endpoints[0].port });

    const input = readline.createInterface({ input: process.stdin });
    input.on("line", (line) => {
        if (!line.trim()) return;
        let message;
        try {
            message = JSON.parse(line);
        } catch (e) {
            return process.stderr.write(`asuan_server: not JSON: ${line}\n`);
        }
        if (typeof message.box === "string") {
            queue.push(message.box);
            scheduleOffer();
        }
    });
    input.on("close", () => {
        server.shutdown(0).finally(() => process.exit(0));
        setTimeout(() => process.exit(0), 1000).unref();
    });
}

main().catch((e) => fail(e.message));
