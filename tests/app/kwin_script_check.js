// Runs the KWin script the program loads against stand-ins of KWin 6's and KWin 5's scripting
// objects, and checks what it reports over the bus.
//   node kwin_script_check.js SCRIPT-FILE
"use strict";
const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

const script = fs.readFileSync(process.argv[2], "utf8");

function signal() {
    const slots = [];
    return { connect: (slot) => slots.push(slot), emit: (...args) => slots.forEach((slot) => slot(...args)) };
}

// KWin 5 gives a window's class and instance name as bytes.
function bytes(text) {
    return new Uint8Array(Buffer.from(text, "latin1")).buffer;
}

function run(version) {
    const asText = version === 5 ? bytes : (text) => text;
    const window = (cls, name, caption, normal = true) =>
        ({ resourceClass: asText(cls), resourceName: asText(name), caption, normalWindow: normal });
    const game = window("steam", "steam_app_570", "Dota 2");
    const panel = window("plasmashell", "plasmashell", "Panel", false);
    const editor = window("org.kde.kate", "kate", "notes.txt — Kate");
    const windows = [game, panel];
    const workspace = {};
    const kind = version === 5 ? "client" : "window";
    const Kind = version === 5 ? "Client" : "Window";
    workspace[kind + "Activated"] = signal();
    workspace[kind + "Added"] = signal();
    workspace[kind + "Removed"] = signal();
    workspace[kind + "List"] = () => windows.slice();
    workspace["active" + Kind] = game;
    const calls = [];
    const callDBus = (service, path, iface, method, ...args) => calls.push({ service, path, iface, method, args });
    vm.runInNewContext(script, { workspace, callDBus });

    assert.deepStrictEqual(calls.map((c) => c.method), ["Activated", "WindowList"], `KWin ${version}: at the start`);
    assert.deepStrictEqual(calls[0].args, ["steam", "steam_app_570", "Dota 2"], `KWin ${version}: the window in front`);
    assert.deepStrictEqual(JSON.parse(calls[1].args[0]), [["steam", "steam_app_570", "Dota 2"]],
        `KWin ${version}: normal windows only`);
    for (const call of calls) {
        assert.strictEqual(call.path, "/org/tavrin/Tavrin/FocusReport");
        assert.strictEqual(call.iface, "org.tavrin.Tavrin.FocusReport");
        assert.strictEqual(call.service, ":1.42");
    }

    windows.push(editor);
    workspace[kind + "Added"].emit(editor);
    workspace[kind + "Activated"].emit(editor);
    workspace[kind + "Activated"].emit(null);  // none in front: nothing to say
    assert.deepStrictEqual(calls.slice(2).map((c) => c.method), ["WindowList", "Activated"], `KWin ${version}: later`);
    assert.strictEqual(JSON.parse(calls[2].args[0]).length, 2);
    assert.deepStrictEqual(calls[3].args, ["org.kde.kate", "kate", "notes.txt — Kate"]);
}

run(6);
run(5);
console.log("The script reports activations and windows on KWin 6 and KWin 5.");
