// Stdout carries the protocol's lines only: everything node-opcua would print there goes to
// stderr, and its warnings are left out (its errors stay). Required before node-opcua.
"use strict";

const util = require("util");
const toStderr = (...args) => process.stderr.write(util.format(...args) + "\n");
console.log = console.info = console.warn = console.debug = toStderr;

const { setLogLevel, LogLevel } = require("node-opcua-debug");
setLogLevel(LogLevel.Error);
