// The model schema as an editor uses it: vscode-json-languageservice (the JSON language service of
// an editor) reads a model file's "$schema" and completes, checks and explains it; Debian's
// python3-jsonschema, a second validator, must agree with it on the examples and on the broken
// models of lint's tests. Run by scripts/formats-test.sh, which installs the packages.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const host = process.env.ZORVA_HOST;
const build = process.env.ZORVA_BUILD;
const python = process.env.ZORVA_PYTHON || '/usr/bin/python3';
const require = createRequire(path.join(process.env.ZORVA_NODE_MODULES, 'index.js'));
const ls = require('vscode-json-languageservice');
const jsonc = require('jsonc-parser');

function zorva(...args) {
  const r = spawnSync(host, args, { encoding: 'utf8' });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

const service = ls.getLanguageService({
  // The schema comes from the file "$schema" names, relative to the model file, as an editor reads it.
  schemaRequestService: async (uri) => fs.readFileSync(fileURLToPath(uri), 'utf8'),
  workspaceContext: { resolveRelativePath: (relative, resource) => new URL(relative, resource).toString() },
});
service.configure({ validate: true, allowComments: false });

// A model text as a document of the editor, at path (its "$schema" resolved from there).
function open(text, file = path.join(root, 'examples', 'edited.json')) {
  const doc = ls.TextDocument.create(pathToFileURL(file).toString(), 'json', 1, text);
  return { doc, json: service.parseJSONDocument(doc) };
}

// The document's position of the first occurrence of marker (its first character, or after it).
function at(text, marker, after = false) {
  const i = text.indexOf(marker);
  assert.notEqual(i, -1, `${marker} is in the text`);
  return i + (after ? marker.length : 0);
}

async function diagnostics(text, file) {
  const { doc, json } = open(text, file);
  return service.doValidation(doc, json, { schemaValidation: 'error' });
}

const schemaRef = '"$schema": "../docs/model.schema.json"';
const described = JSON.parse(zorva('describe', '--json').out).blocks;
const timer = described.find((b) => b.sfunction === 'Tim_Setup');

test('completion inside a Tim_Setup block\'s params offers its parameter names', async () => {
  const text = `{${schemaRef},\n "blocks": [\n  {"name": "T", "sfunction": "Tim_Setup", "params": {\n   }}\n ]}\n`;
  const { doc, json } = open(text);
  const list = await service.doComplete(doc, doc.positionAt(at(text, '"params": {\n', true)), json);
  const offered = new Set(list.items.map((i) => i.label));
  const names = timer.params.map((p) => p.name);
  assert.equal(names.length, 64);
  for (const n of names) assert.ok(offered.has(n), `${n} offered`);
  assert.equal(list.items.length, names.length, 'nothing but the block\'s names');
});

test('completion inside the value of CH1_type offers the channel types', async () => {
  const text = `{${schemaRef},\n "blocks": [\n  {"name": "T", "sfunction": "Tim_Setup", "params": {"CH1_type": ""}}\n ]}\n`;
  const { doc, json } = open(text);
  const list = await service.doComplete(doc, doc.positionAt(at(text, '"CH1_type": "', true)), json);
  const offered = list.items.map((i) => i.label).sort();
  const literals = timer.params.find((p) => p.name === 'CH1_type').literals;
  assert.deepEqual(offered, literals.map((l) => JSON.stringify(l)).sort());
});

test('completion of sfunction offers the block kinds', async () => {
  const text = `{${schemaRef},\n "blocks": [{"sfunction": ""}]}\n`;
  const { doc, json } = open(text);
  const list = await service.doComplete(doc, doc.positionAt(at(text, '"sfunction": "', true)), json);
  assert.deepEqual(list.items.map((i) => i.label).sort(), described.map((b) => JSON.stringify(b.sfunction)).sort());
});

test('"TIM_UP": "ON", a misspelt parameter and "Pin_Ouput" are underlined where they stand', async () => {
  const text = `{${schemaRef},\n "blocks": [\n` +
    `  {"name": "T", "sfunction": "Tim_Setup",\n   "params": {"TIM_Name": "TIM1", "TIM_UP": "ON", "TIM_UPP": "on"}},\n` +
    `  {"name": "P", "sfunction": "Pin_Ouput", "params": {"Port_name": "GPIOA"}}\n ]}\n`;
  // (The channel types left out are flagged too, on the params object: below.)
  const found = (await diagnostics(text)).filter((d) => !/^Missing property/.test(d.message));
  const { doc } = open(text);
  const where = (offset) => {
    const p = doc.positionAt(offset);
    return `${p.line}:${p.character}`;
  };
  const got = found.map((d) => `${d.range.start.line}:${d.range.start.character}`).sort();
  const want = [where(at(text, '"ON"')), where(at(text, '"TIM_UPP"')), where(at(text, '"Pin_Ouput"'))].sort();
  assert.deepEqual(got, want, JSON.stringify(found, null, 1));
  // Lines and columns as the editor counts them (from 0): the check box on line 3, the kind on line 4.
  assert.deepEqual(want, ['3:44', '3:50', '4:29'].sort());
  const on = found.find((d) => d.range.start.line === 3 && d.range.start.character === 44);
  assert.match(on.message, /"on"/);
});

test('a count or a choice left out of the named form is flagged, as lint flags it', async () => {
  const text = `{${schemaRef},\n "blocks": [\n  {"sfunction": "Usart_Input", "params": {"USART_name": "USART2"}}\n ]}\n`;
  const found = await diagnostics(text);
  const missing = found.map((d) => d.message.match(/^Missing property "(\w+)"/)).filter(Boolean).map((m) => m[1]).sort();
  const usart = described.find((b) => b.sfunction === 'Usart_Input');
  const want = usart.params.filter((p) => p.decoding === 'number' || (p.decoding === 'choice' && p.literals.length > 1))
    .map((p) => p.name).sort();
  assert.ok(want.includes('Buff_size'));
  assert.deepEqual(missing, want);
  const lint = spawnSync(host, ['lint', '-', '--json'], { input: text, encoding: 'utf8' });
  const flagged = JSON.parse(lint.stdout).warnings.filter((w) => w.rule !== 'unset-params').map((w) => w.param).sort();
  assert.deepEqual(flagged.filter((p) => want.includes(p)), want);
});

test('hover over a parameter shows what the block does with it', async () => {
  const text = `{${schemaRef},\n "blocks": [{"sfunction": "Tim_Setup", "params": {"TIM_UP": "on", "CH1_type": "Input_PWM"}}]}\n`;
  const schema = JSON.parse(fs.readFileSync(path.join(root, 'docs/model.schema.json'), 'utf8'));
  const props = schema.$defs.params.Tim_Setup.properties;
  const { doc, json } = open(text);
  for (const name of ['TIM_UP', 'CH1_type']) {
    const hover = await service.doHover(doc, doc.positionAt(at(text, `"${name}"`) + 2), json);
    assert.ok(hover, `a hover on ${name}`);
    const shown = [hover.contents].flat().map((c) => (typeof c === 'string' ? c : c.value)).join('\n');
    // Markdown escapes some characters of the text: compare its words.
    const words = (s) => s.replace(/[\\`*_"]/g, '').replace(/\s+/g, ' ');
    assert.ok(words(shown).includes(words(props[name].description)), `${name}: ${shown}`);
  }
  assert.match(props.TIM_UP.description, /check box/);
});

// The block index each finding is about ("top" when outside every block).
function blockOf(p) {
  return p[0] === 'blocks' && typeof p[1] === 'number' ? p[1] : 'top';
}

function pythonErrors(files) {
  const r = spawnSync(python, [path.join(root, 'tests/formats/schema_errors.py'),
    path.join(root, 'docs/model.schema.json'), ...files], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout);
}

async function serviceErrors(file) {
  const text = fs.readFileSync(file, 'utf8');
  const found = await diagnostics(text, file);
  return found.map((d) => {
    const offset = ls.TextDocument.create('x', 'json', 1, text).offsetAt(d.range.start);
    return { path: jsonc.getLocation(text, offset).path, message: d.message };
  });
}

test('every example validates clean in the language service and in python3-jsonschema', async () => {
  const files = fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.json'))
    .map((f) => path.join(root, 'examples', f));
  assert.ok(files.length >= 5);
  const py = pythonErrors(files);
  for (const file of files) {
    const text = fs.readFileSync(file, 'utf8');
    assert.ok(text.includes(schemaRef), `${file} names the schema`);
    const errs = await serviceErrors(file);
    if (path.basename(file) === 'errors.json') {
      // The example of a failing run: its watchdog lacks a text, which both find (and lint).
      assert.deepEqual(errs.map((e) => blockOf(e.path)), [1], JSON.stringify(errs));
      assert.deepEqual(py[file].map((e) => blockOf(e.path)), [1], JSON.stringify(py[file]));
      continue;
    }
    assert.deepEqual(errs.map((e) => e.message), [], file);
    assert.deepEqual(py[file], [], file);
  }
});

test('python3-jsonschema and the language service agree on the broken models of lint\'s tests', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorva-lint-models-'));
  try {
    const r = spawnSync(path.join(build, 'bin', 'test_lint'), ['--gtest_filter=ModelChecks.EachRule*'],
      { encoding: 'utf8', env: { ...process.env, ZORVA_LINT_MODELS: dir } });
    assert.equal(r.status, 0, r.stdout + r.stderr);
    const files = fs.readdirSync(dir).map((f) => path.join(dir, f));
    assert.ok(files.length >= 20, `${files.length} models kept`);
    // Each model gets the schema link an editor would give it.
    for (const f of files) {
      const m = JSON.parse(fs.readFileSync(f, 'utf8'));
      fs.writeFileSync(f, JSON.stringify({ $schema: pathToFileURL(path.join(root, 'docs/model.schema.json')).toString(), ...m }, null, 1));
    }
    const py = pythonErrors(files);
    // The rules whose every finding the schema can see in the block alone.
    const inBlock = new Set(['check-box', 'choice', 'count', 'not-text', 'unknown-block', 'param-count']);
    for (const f of files) {
      const byService = [...new Set((await serviceErrors(f)).map((e) => blockOf(e.path)))].sort();
      const byPython = [...new Set(py[f].map((e) => blockOf(e.path)))].sort();
      assert.deepEqual(byService, byPython, `${path.basename(f)}: the blocks each validator flags`);
      const lint = zorva('lint', f, '--json');
      if (lint.status === 2) continue;
      const model = JSON.parse(fs.readFileSync(f, 'utf8'));
      for (const w of JSON.parse(lint.out).warnings) {
        // A choice of one literal takes any text: its near misses are lint's alone.
        if (!inBlock.has(w.rule) || /only that exact text counts/.test(w.message)) continue;
        const index = model.blocks.findIndex((b) => b.name === w.blocks[0]);
        assert.ok(byPython.includes(index), `${path.basename(f)}: the schema flags block ${index} (${w.message})`);
      }
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
