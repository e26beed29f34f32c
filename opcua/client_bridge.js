// The OPC UA side of libwtclient: the C++ library runs this script as its child process and talks
// to it over stdin/stdout, one JSON object per line.
//   request:      {"id": N, "op": "...", ...}      answered by {"id": N, "ok": true, ...}
//                                                  or {"id": N, "ok": false, "error": "..."}
//   notification: {"ev": "change", "changes": [{"group": G, "item": I, "value": V}, ...]},
//                 {"ev": "lost", "conn": C}, {"ev": "restored", "conn": C}
// A value V is {"k": "e"} (empty), {"k": "t", "v": "text"}, {"k": "i", "v": "123"} (an integer,
// as text so that 64 bits survive), {"k": "r", "v": 1.5}, with "ts" (the source time stamp as a
// file time, text) and "good" (the status). Connections, groups and items are named by the
// handles the library chose. The script ends when stdin closes: when the library's process ends,
// this one ends too.
"use strict";

require("./stdio");
const readline = require("readline");
const {
    OPCUAClient,
    ClientSubscription,
    ClientMonitoredItem,
    AttributeIds,
    NodeClass,
    DataType,
    VariantArrayType,
    TimestampsToReturn,
    BrowseDirection,
    MessageSecurityMode,
    SecurityPolicy,
    resolveNodeId,
} = require("node-opcua");

const kConnectTimeoutMs = 5000;
const kMaxNames = 100;
const kBrowseDepth = 3;
const kEpochDiffMs = 11644473600000n; // 1601-01-01 to 1970-01-01

const connections = new Map(); // handle -> {client, session, groups: Map(handle -> group)}

function send(message) {
    process.stdout.write(JSON.stringify(message) + "\n");
}

// The changes of one publish response are emitted together: they leave as one notification, so
// the library takes them at once (a box's data items never lag behind its identifier).
let changes = [];
function notify(change) {
    if (changes.length === 0)
        setImmediate(() => {
            send({ ev: "change", changes });
            changes = [];
        });
    changes.push(change);
}

function fileTime(date, picoseconds) {
    if (!(date instanceof Date) || isNaN(date.getTime())) return "0";
    const ticks = (BigInt(date.getTime()) + kEpochDiffMs) * 10000n + BigInt(Math.floor((picoseconds || 0) / 100000));
    return ticks.toString();
}

const kIntegerTypes = new Set([
    DataType.SByte, DataType.Byte, DataType.Int16, DataType.UInt16, DataType.Int32,
    DataType.UInt32, DataType.Int64, DataType.UInt64, DataType.Boolean,
]);

function encodeValue(dataValue) {
    const variant = dataValue.value;
    const out = {
        ts: fileTime(dataValue.sourceTimestamp || dataValue.serverTimestamp,
                     dataValue.sourceTimestamp ? dataValue.sourcePicoseconds : dataValue.serverPicoseconds),
        good: dataValue.statusCode.isGood(),
    };
    let v = variant ? variant.value : null;
    const type = variant ? variant.dataType : DataType.Null;
    // An array (not the two words of a 64-bit integer) has no place in one item's value.
    const scalar = !variant || variant.arrayType === undefined || variant.arrayType === VariantArrayType.Scalar;
    if (v === null || v === undefined || type === DataType.Null || !scalar) {
        out.k = "e";
    } else if (type === DataType.String || type === DataType.LocalizedText) {
        out.k = "t";
        out.v = typeof v === "string" ? v : String(v.text ?? "");
    } else if (kIntegerTypes.has(type)) {
        out.k = "i";
        // Int64/UInt64 come as [high, low] words.
        if (Array.isArray(v)) {
            const n = (BigInt(v[0] >>> 0) << 32n) + BigInt(v[1] >>> 0);
            v = type === DataType.Int64 ? BigInt.asIntN(64, n) : n;
        }
        out.v = typeof v === "boolean" ? (v ? "-1" : "0") : BigInt(v).toString();
    } else if (type === DataType.Float || type === DataType.Double) {
        out.k = "r";
        out.v = v;
    } else {
        out.k = "t";
        out.v = String(v);
    }
    return out;
}

// A 64-bit integer's variant: node-opcua holds it as its two 32-bit words, high first.
function int64Variant(dataType, text) {
    const n = BigInt.asUintN(64, BigInt(text.trim()));
    return { dataType, arrayType: VariantArrayType.Scalar, value: [Number(n >> 32n), Number(n & 0xffffffffn)] };
}

// A text written to a node of the given data type, as that type requires.
function variantFor(dataType, value) {
    if (value.k === "e") return { dataType: DataType.Null };
    const text = String(value.v);
    switch (dataType) {
        case DataType.String:
            return { dataType, value: text };
        case DataType.Boolean:
            return { dataType, value: text !== "0" && text.toLowerCase() !== "false" && text !== "" };
        case DataType.Float:
        case DataType.Double: {
            const n = Number(text.replace(",", "."));
            if (!Number.isFinite(n)) throw new Error(`"${text}" is not a number`);
            return { dataType, value: n };
        }
        case DataType.Int64:
        case DataType.UInt64: {
            return int64Variant(dataType, text);
        }
        default:
            if (kIntegerTypes.has(dataType)) {
                if (!/^\s*[-+]?\d+\s*$/.test(text)) throw new Error(`"${text}" is not an integer`);
                return { dataType, value: parseInt(text, 10) };
            }
            // A node of any type takes the value as the library was given it.
            if (value.k === "i") return int64Variant(DataType.Int64, text);
            if (value.k === "r") return { dataType: DataType.Double, value: Number(value.v) };
            return { dataType: DataType.String, value: text };
    }
}

function connection(request) {
    const c = connections.get(request.conn);
    if (!c) throw new Error(`no connection ${request.conn}`);
    return c;
}

function group(c, request) {
    const g = c.groups.get(request.group);
    if (!g) throw new Error(`no group ${request.group}`);
    return g;
}

function withTimeout(promise, ms, what) {
    let timer;
    return Promise.race([
        promise,
        new Promise((_, reject) => {
            timer = setTimeout(() => reject(new Error(`${what}: no answer in ${ms} ms`)), ms);
        }),
    ]).finally(() => clearTimeout(timer));
}

const operations = {
    async connect(request) {
        const client = OPCUAClient.create({
            applicationName: "wtclient",
            endpointMustExist: false,
            securityMode: MessageSecurityMode.None,
            securityPolicy: SecurityPolicy.None,
            connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 200 },
            keepSessionAlive: true,
            requestedSessionTimeout: 60000,
        });
        // While the connection is down the library's cached values are not the server's.
        client.on("connection_lost", () => send({ ev: "lost", conn: request.conn }));
        client.on("connection_reestablished", () => send({ ev: "restored", conn: request.conn }));
        try {
            await withTimeout(client.connect(request.url), kConnectTimeoutMs, "connect");
            const session = await withTimeout(client.createSession(), kConnectTimeoutMs, "session");
            connections.set(request.conn, { client, session, groups: new Map() });
        } catch (e) {
            client.disconnect().catch(() => {});
            throw e;
        }
        return {};
    },

    async group(request) {
        const c = connection(request);
        const subscription = ClientSubscription.create(c.session, {
            requestedPublishingInterval: request.rate > 0 ? request.rate : 50,
            requestedLifetimeCount: 600,
            requestedMaxKeepAliveCount: 20,
            maxNotificationsPerPublish: 0,
            publishingEnabled: true,
            priority: 10,
        });
        await new Promise((resolve, reject) => {
            subscription.once("started", resolve);
            subscription.once("internal_error", reject);
        });
        c.groups.set(request.group, { subscription, items: new Map() });
        return { rate: Math.round(subscription.publishingInterval) };
    },

    async browse(request) {
        const c = connection(request);
        const names = [];
        let level = [resolveNodeId("ObjectsFolder")];
        for (let depth = 0; depth < kBrowseDepth && level.length && names.length < kMaxNames; ++depth) {
            const results = await c.session.browse(level.map((nodeId) => ({
                nodeId,
                browseDirection: BrowseDirection.Forward,
                referenceTypeId: "HierarchicalReferences",
                includeSubtypes: true,
                nodeClassMask: NodeClass.Object | NodeClass.Variable,
                resultMask: 63,
            })));
            const next = [];
            for (const result of results)
                for (const ref of result.references || []) {
                    if (ref.nodeId.namespace === 0) continue; // the server's own nodes
                    if (ref.nodeClass === NodeClass.Variable && names.length < kMaxNames)
                        names.push(ref.nodeId.toString());
                    else if (ref.nodeClass === NodeClass.Object) next.push(ref.nodeId);
                }
            level = next;
        }
        return { names };
    },

    async add(request) {
        const c = connection(request);
        const g = group(c, request);
        const nodeId = resolveNodeId(request.node);
        const [nodeClass, dataType, value] = await c.session.read([
            { nodeId, attributeId: AttributeIds.NodeClass },
            { nodeId, attributeId: AttributeIds.DataType },
            { nodeId, attributeId: AttributeIds.Value },
        ]);
        if (!nodeClass.statusCode.isGood() || nodeClass.value.value !== NodeClass.Variable)
            throw new Error(`${request.node} is not a variable of the server`);
        // The item's every new value is a notification: the library keeps it for its reads.
        const monitored = ClientMonitoredItem.create(
            g.subscription,
            { nodeId, attributeId: AttributeIds.Value },
            { samplingInterval: 0, discardOldest: true, queueSize: 10 },
            TimestampsToReturn.Both,
        );
        monitored.on("changed", (dataValue) =>
            notify({ group: request.group, item: request.item, value: encodeValue(dataValue) }));
        await new Promise((resolve, reject) => {
            monitored.once("initialized", resolve);
            monitored.once("err", (message) => reject(new Error(String(message))));
        });
        const item = { nodeId, dataType: builtInType(c, dataType.value.value), monitored };
        g.items.set(request.item, item);
        return { value: encodeValue(value) };
    },

    async read(request) {
        const c = connection(request);
        if (request.nodes.length === 0) return { values: [] };
        const values = await c.session.read(request.nodes.map((n) => ({ nodeId: resolveNodeId(n), attributeId: AttributeIds.Value })));
        return { values: values.map(encodeValue) };
    },

    async write(request) {
        const c = connection(request);
        const g = group(c, request);
        const item = g.items.get(request.item);
        if (!item) throw new Error(`no item ${request.item}`);
        const dataType = await item.dataType;
        const status = await c.session.write({
            nodeId: item.nodeId,
            attributeId: AttributeIds.Value,
            value: { value: variantFor(dataType, request.value) },
        });
        if (!status.isGood()) throw new Error(`write refused: ${status.toString()}`);
        // The group's values as they are now, read after the server confirmed the write.
        return operations.read({ conn: request.conn, nodes: request.refresh || [] });
    },

    async remove(request) {
        const g = group(connection(request), request);
        const item = g.items.get(request.item);
        if (!item) throw new Error(`no item ${request.item}`);
        g.items.delete(request.item);
        await item.monitored.terminate();
        return {};
    },

    async ungroup(request) {
        const c = connection(request);
        const g = group(c, request);
        c.groups.delete(request.group);
        await g.subscription.terminate();
        return {};
    },

    async disconnect(request) {
        const c = connection(request);
        connections.delete(request.conn);
        try {
            await c.session.close(true);
        } finally {
            await c.client.disconnect();
        }
        return {};
    },
};

// The built-in type of a node's data type (a structure or an enumeration counts as its base).
async function builtInType(c, dataTypeNodeId) {
    if (dataTypeNodeId && dataTypeNodeId.namespace === 0 && dataTypeNodeId.value <= 25) return dataTypeNodeId.value;
    try {
        return await c.session.getBuiltInDataType(dataTypeNodeId);
    } catch (e) {
        return DataType.Variant;
    }
}

async function handle(request) {
    try {
        const operation = operations[request.op];
        if (!operation) throw new Error(`unknown operation ${request.op}`);
        send(Object.assign({ id: request.id, ok: true }, await operation(request)));
    } catch (e) {
        send({ id: request.id, ok: false, error: String(e && e.message ? e.message : e) });
    }
}

const input = readline.createInterface({ input: process.stdin });
input.on("line", (line) => {
    if (!line.trim()) return;
    let request;
    try {
        request = JSON.parse(line);
    } catch (e) {
        process.stderr.write(`client_bridge: not JSON: ${line}\n`);
        return;
    }
    handle(request);
});
// The library is gone (closed its end, or its process ended): so is this process.
input.on("close", () => process.exit(0));
process.on("unhandledRejection", (e) => process.stderr.write(`client_bridge: ${e}\n`));
