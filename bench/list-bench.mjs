// Prints documents with a running headless Chromium through its DevTools protocol: one tab per
// document (open, load, Page.printToPDF, close), one after another, in one browser.
//
//   node --experimental-websocket bench/list-bench.mjs WS_URL OUT_DIR DOC...
//
// Uses node's own WebSocket (node 20 with the flag, 22 without), else the "ws" package
// (npm install ws, in bench/).
// WS_URL is the browser's DevTools address ("DevTools listening on ws://..."). Writes
// OUT_DIR/NNN.pdf and prints one line per document: its number and the milliseconds it took.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const [wsUrl, outDir, ...docs] = process.argv.slice(2);
if (!wsUrl || !outDir || docs.length === 0) {
  console.error("usage: list-bench.mjs WS_URL OUT_DIR DOC...");
  process.exit(2);
}

const WebSocketClass = globalThis.WebSocket ?? (await import("ws")).default;
const ws = new WebSocketClass(wsUrl);
let nextId = 1;
const pending = new Map();
const waiters = [];

ws.onmessage = (event) => {
  const msg = JSON.parse(event.data);
  if (msg.id !== undefined && pending.has(msg.id)) {
    const { resolve, reject } = pending.get(msg.id);
    pending.delete(msg.id);
    if (msg.error) reject(new Error(JSON.stringify(msg.error)));
    else resolve(msg.result);
    return;
  }
  for (const w of [...waiters]) {
    if (w.method === msg.method && w.sessionId === msg.sessionId) {
      waiters.splice(waiters.indexOf(w), 1);
      w.resolve(msg.params);
    }
  }
};

function send(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  const message = { id, method, params };
  if (sessionId) message.sessionId = sessionId;
  ws.send(JSON.stringify(message));
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

function nextEvent(method, sessionId) {
  return new Promise((resolve) => waiters.push({ method, sessionId, resolve }));
}

await new Promise((resolve, reject) => {
  ws.onopen = resolve;
  ws.onerror = () => reject(new Error("cannot reach " + wsUrl));
});

// A4 with 10 mm margins, as the Vellox runs print.
const mm = (v) => v / 25.4;
const page = {
  paperWidth: mm(210), paperHeight: mm(297),
  marginTop: mm(10), marginBottom: mm(10), marginLeft: mm(10), marginRight: mm(10),
  displayHeaderFooter: false, printBackground: false,
};

let n = 0;
for (const doc of docs) {
  n += 1;
  const start = performance.now();
  const { targetId } = await send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
  await send("Page.enable", {}, sessionId);
  const loaded = nextEvent("Page.loadEventFired", sessionId);
  await send("Page.navigate", { url: "file://" + doc }, sessionId);
  await loaded;
  const { data } = await send("Page.printToPDF", page, sessionId);
  writeFileSync(join(outDir, String(n).padStart(3, "0") + ".pdf"), Buffer.from(data, "base64"));
  await send("Target.closeTarget", { targetId });
  console.log(`${n} ${(performance.now() - start).toFixed(1)}`);
}
ws.close();
