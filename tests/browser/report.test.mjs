// The demo's HTML report as a browser shows it: every block drawn with its ports, the filter
// narrowing the page to one block, nothing loaded from anywhere, no script errors.
// Run by scripts/browser-test.sh (ZORVA_HOST names the zorva-host to use).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { launch } from "./browser.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const host = process.env.ZORVA_HOST || join(root, "build", "bin", "zorva-host");
const demo = join(root, "examples", "demo.json");

let dir, browser, page, report;
const problems = [];  // console errors, page errors and requests other than the page itself

before(async () => {
  dir = mkdtempSync(join(tmpdir(), "zorva-report-"));
  const html = join(dir, "demo.html");
  report = JSON.parse(execFileSync(host, ["run", demo, "--json", "--html", html], { encoding: "utf8" }));
  browser = await launch();
  page = await browser.newPage();
  const url = pathToFileURL(html).href;
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warning") problems.push(`console ${m.type()}: ${m.text()}`); });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("request", (r) => { if (r.url() !== url) problems.push(`request: ${r.url()}`); });
  await page.goto(url);
});

after(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test("every block is drawn with its ports", async () => {
  const drawn = await page.$$eval("section.block", (sections) =>
    sections.map((s) => {
      const svg = s.querySelector("svg.zorva-block");
      const box = svg?.getBoundingClientRect();
      return {
        name: s.querySelector("h2 a").textContent,
        rendered: !!box && box.width > 50 && box.height > 30,
        inputs: svg ? svg.querySelectorAll("g.port.input").length : -1,
        outputs: svg ? svg.querySelectorAll("g.port.output").length : -1,
        elements: svg ? svg.querySelectorAll("g.element").length : -1,
        feedthrough: svg ? svg.querySelectorAll('g.port.input[data-feedthrough="1"]').length : -1,
      };
    }));
  assert.equal(drawn.length, report.blocks.length);
  report.blocks.forEach((b, i) => {
    const u = b.update;
    const fcn = u.outputs.length > 0 && u.outputs[0].type === "fcn_call";
    assert.deepEqual(drawn[i], {
      name: b.name,
      rendered: true,
      inputs: u.inputs.length,
      outputs: u.outputs.length,
      elements: fcn ? u.outputs[0].width : 0,
      feedthrough: u.inputs.filter((p) => p.direct_feedthrough).length,
    }, b.name);
  });
  assert.ok(drawn.some((d) => d.inputs + d.outputs > 0), "some block of the demo has ports");
  assert.ok(drawn.some((d) => d.elements > 0), "some block of the demo has function-call elements");
});

test("the filter narrows the page to one block and back", async () => {
  const visible = () => page.$$eval("section.block", (s) => s.filter((e) => e.offsetParent !== null).map((e) => e.querySelector("h2 a").textContent));
  assert.equal((await visible()).length, report.blocks.length);
  await page.fill("#filter", "sensor BUS");
  assert.deepEqual(await visible(), ["Sensor bus"]);
  assert.equal(await page.textContent("#count"), `1 of ${report.blocks.length} blocks`);
  // Any text of a block matches, the settings record's included.
  await page.fill("#filter", "motor_control.zcfg");
  assert.deepEqual(await visible(), ["Microcontroller"]);
  await page.fill("#filter", "no block holds this text");
  assert.deepEqual(await visible(), []);
  await page.fill("#filter", "");
  assert.equal((await visible()).length, report.blocks.length);
});

test("details open and close", async () => {
  await page.click("#expand");
  assert.equal(await page.$$eval("details", (d) => d.every((e) => e.open)), true);
  const rows = await page.$$eval("#b-3 details.record tr:has(td)", (r) => r.map((e) => e.cells[1].textContent));
  assert.deepEqual(rows, report.blocks[3].codegen.record.map((e) => e.name), "the record's entries in order");
  await page.click("#collapse");
  assert.equal(await page.$$eval("details", (d) => d.some((e) => e.open)), false);
});

test("nothing went wrong in the page", () => {
  assert.deepEqual(problems, []);
});
