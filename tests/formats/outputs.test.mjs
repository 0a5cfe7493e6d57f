// zorva-host's SARIF logs and JUnit reports read by what consumes them: every SARIF log is
// checked by the SARIF Multitool's validator and against the SARIF 2.1.0 JSON schema (the one the
// Multitool ships) with Debian's python3-jsonschema; every JUnit report is parsed by Debian's
// python3-junitparser. Then the pipeline of docs/ci.md runs as written. Run by
// scripts/formats-test.sh, which installs the packages.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const host = process.env.ZORVA_HOST;
const build = process.env.ZORVA_BUILD;
const python = process.env.ZORVA_PYTHON || '/usr/bin/python3';
const modules = process.env.ZORVA_NODE_MODULES;
const require = createRequire(path.join(modules, 'index.js'));
const jsonc = require('jsonc-parser');
const multitoolDir = path.join(modules, '@microsoft', 'sarif-multitool-linux');
const sarifSchema = path.join(multitoolDir, 'sarif-2.1.0.json');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zorva-formats-'));
test.after(() => fs.rmSync(work, { recursive: true, force: true }));

function zorva(args, options = {}) {
  const r = spawnSync(host, args, { encoding: 'utf8', cwd: options.cwd || root, env: options.env || process.env });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

let serial = 0;
function file(name, text) {
  const p = path.join(work, `${serial++}-${name}`);
  fs.writeFileSync(p, text);
  return p;
}

// The SARIF Multitool's validator: its own findings of a log (none allowed but the one asking for
// a web page of the tool, which zorva-host has not), and the schema's errors by python3-jsonschema.
function validateSarif(logFile) {
  const out = path.join(work, `${serial++}-validation.sarif`);
  const r = spawnSync(path.join(multitoolDir, 'Sarif.Multitool'), ['validate', logFile, '--output', out],
    { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  const findings = JSON.parse(fs.readFileSync(out, 'utf8')).runs[0].results
    .filter((f) => f.ruleId !== 'SARIF2005')
    .map((f) => `${f.ruleId} ${f.level}: ${JSON.stringify(f.message)}`);
  assert.deepEqual(findings, [], `the Multitool on ${logFile}:\n${r.stdout}`);
  const py = spawnSync(python, [path.join(root, 'tests/formats/schema_errors.py'), sarifSchema, logFile],
    { encoding: 'utf8' });
  assert.equal(py.status, 0, py.stderr);
  assert.deepEqual(JSON.parse(py.stdout)[logFile], [], `the SARIF 2.1.0 schema on ${logFile}`);
  return JSON.parse(fs.readFileSync(logFile, 'utf8'));
}

function junit(...files) {
  const r = spawnSync(python, [path.join(root, 'tests/formats/junit_cases.py'), ...files], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout);
}

// Line and column (from 1) of a node of a JSON text: a member by its key, an element by itself.
function placeOf(text, jsonPath) {
  const node = jsonc.findNodeAtLocation(jsonc.parseTree(text), jsonPath);
  if (!node) return null;
  const offset = node.parent && node.parent.type === 'property' ? node.parent.offset : node.offset;
  const before = text.slice(0, offset);
  return { line: before.split('\n').length, column: offset - before.lastIndexOf('\n') };
}

function lintModels() {
  const dir = path.join(work, 'lint-models');
  fs.mkdirSync(dir);
  const r = spawnSync(path.join(build, 'bin', 'test_lint'), ['--gtest_filter=ModelChecks.EachRule*'],
    { encoding: 'utf8', env: { ...process.env, ZORVA_LINT_MODELS: dir } });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  return fs.readdirSync(dir).map((f) => path.join(dir, f));
}

const examples = fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.json'))
  .map((f) => path.join(root, 'examples', f));

test('lint --sarif: one result per finding, at its block or parameter, with lint\'s rules', () => {
  const list = zorva(['lint', '--list']).out.trim().split('\n').map((l) => l.split(/\s+/)[0]);
  for (const model of [...examples, ...lintModels()]) {
    const text = fs.readFileSync(model, 'utf8');
    const json = zorva(['lint', model, '--json']);
    if (json.status === 2) continue;  // refused by the reader: the next test
    const r = zorva(['lint', model, '--sarif']);
    assert.equal(r.status, json.status, `${model}: ${r.err}`);
    const logFile = file('lint.sarif', r.out);
    const sarif = validateSarif(logFile);
    const run = sarif.runs[0];
    assert.equal(run.tool.driver.name, 'zorva-host');
    assert.equal(run.tool.driver.version, zorva(['--version']).out.trim().split(' ')[1]);
    const ids = run.tool.driver.rules.map((x) => x.id);
    for (const id of list) assert.ok(ids.includes(id), `rule ${id} listed`);
    for (const rule of run.tool.driver.rules) {
      assert.ok(rule.shortDescription.text && rule.help.text, rule.id);
    }
    const warnings = JSON.parse(json.out).warnings;
    assert.equal(run.results.length, warnings.length, model);
    const parsed = JSON.parse(text);
    run.results.forEach((res, i) => {
      const w = warnings[i];
      assert.equal(res.ruleId, w.rule);
      assert.equal(ids[res.ruleIndex], w.rule);
      assert.equal(res.level, 'warning');
      assert.equal(res.message.text, w.message);
      const loc = res.locations[0].physicalLocation;
      assert.equal(decodeURIComponent(loc.artifactLocation.uri), `file://${model}`);
      // At the block the finding names first, or its parameter's key.
      const index = parsed.blocks.findIndex((b) => b.name === w.blocks[0]);
      if (index < 0) return;
      const block = parsed.blocks[index];
      let want = placeOf(text, ['blocks', index]);
      if (w.param && block.params && !Array.isArray(block.params) && w.param in block.params)
        want = placeOf(text, ['blocks', index, 'params', w.param]);
      else if (w.rule === 'unknown-block') want = placeOf(text, ['blocks', index, 'sfunction']);
      else if (w.rule === 'wiring') {
        // A wiring finding stands at the entry its message begins with ("input_types.1: ...").
        const entry = /\): ([a-z_]+)\.(\d+): /.exec(w.message);
        assert.ok(entry, w.message);
        want = placeOf(text, ['blocks', index, entry[1], entry[2]]);
      }
      else if (w.rule === 'param-count' || w.rule === 'unset-params') want = placeOf(text, ['blocks', index, 'params']);
      if (!(w.param && Array.isArray(block.params))) {
        assert.deepEqual({ line: loc.region.startLine, column: loc.region.startColumn }, want,
          `${path.basename(model)}: ${w.message}`);
      }
    });
  }
});

test('a model that cannot be read still gets a SARIF result, at the reader\'s line and column, and exit 2', () => {
  const cases = [
    { name: 'bad-json.json', text: '{\n  "blocks": [\n    {"sfunction": }\n  ]\n}\n' },
    { name: 'unknown-field.json', text: '{\n  "stpes": 2,\n  "blocks": []\n}\n' },
    { name: 'misspelt-param.json',
      text: '{"blocks": [\n  {"name": "Dog", "sfunction": "Watchdog_Indep",\n   "params": {"Relaod": "1"}}\n]}\n' },
  ];
  for (const c of cases) {
    const model = file(c.name, c.text);
    const plain = zorva(['lint', model]);
    assert.equal(plain.status, 2);
    const r = zorva(['lint', model, '--sarif']);
    assert.equal(r.status, 2, r.err);
    const sarif = validateSarif(file('refused.sarif', r.out));
    const results = sarif.runs[0].results;
    assert.ok(results.length >= 1, c.name);
    for (const res of results) {
      assert.equal(res.ruleId, 'model-file');
      assert.equal(res.level, 'error');
      assert.ok(plain.err.includes(res.message.text), `${res.message.text} is the reader's`);
      const region = res.locations[0].physicalLocation.region;
      assert.ok(region, `${c.name}: ${res.message.text} has a place`);
      const given = res.message.text.match(/line (\d+), column (\d+)/);
      if (given) assert.deepEqual([region.startLine, region.startColumn], [Number(given[1]), Number(given[2])]);
    }
  }
  // A file that is not there: the reason, on the file as a whole.
  const r = zorva(['lint', path.join(work, 'none.json'), '--sarif']);
  assert.equal(r.status, 2);
  const res = validateSarif(file('missing.sarif', r.out)).runs[0].results;
  assert.equal(res.length, 1);
  assert.match(res[0].message.text, /no such file/);
});

test('run --sarif FILE: lint\'s findings, the wiring warnings and the blocks\' errors', () => {
  const out = path.join(work, 'run.sarif');
  const model = path.join(root, 'examples/errors.json');
  const r = zorva(['run', model, '--sarif', out, '--json']);
  assert.equal(r.status, 1, r.err);
  const report = JSON.parse(r.out);
  const sarif = validateSarif(out);
  const results = sarif.runs[0].results;
  const errors = results.filter((x) => x.ruleId === 'block-error');
  for (const e of errors) assert.equal(e.level, 'error');
  assert.equal(results.length - errors.length, report.summary.warnings);
  const text = fs.readFileSync(model, 'utf8');
  const parsed = JSON.parse(text);
  const blocksInError = new Set(errors.map((e) => parsed.blocks.findIndex((b) => e.message.text.includes(`"${b.name}"`))));
  assert.equal(blocksInError.size, report.summary.errors);
  for (const e of errors) {
    const index = parsed.blocks.findIndex((b) => e.message.text.includes(`"${b.name}"`));
    assert.ok(index >= 0, e.message.text);
    const region = e.locations[0].physicalLocation.region;
    assert.deepEqual({ line: region.startLine, column: region.startColumn },
      placeOf(text, ['blocks', index, 'sfunction']));
  }
  // Refused as the other outputs are: on the model file itself.
  assert.equal(zorva(['run', model, '--sarif', model]).status, 2);
  assert.equal(fs.readFileSync(model, 'utf8'), text);
});

test('validate --sarif and --junit: a case per check, failures with their seed, skips with their reason', () => {
  const junitFile = path.join(work, 'validate.xml');
  const args = ['validate', 'Fixture_Unruly', 'Fixture_LeakyText', 'Fixture_NoEntry', 'Fixture_Sound', '--modules',
    path.join(build, 'test-modules'), '--seed', '7', '--rounds', '5', '--timeout', '2'];
  const json = zorva([...args, '--json']);
  assert.equal(json.status, 1, json.err);
  const report = JSON.parse(json.out);
  const r = zorva([...args, '--junit', junitFile]);
  assert.equal(r.status, 1, r.err);
  const parsed = junit(junitFile)[junitFile];
  assert.deepEqual(parsed.suites.map((s) => s.name), report.modules.map((m) => m.name));
  let failures = 0;
  let skipped = 0;
  report.modules.forEach((m, k) => {
    const suite = parsed.suites[k];
    assert.equal(suite.properties.seed, '7');
    assert.deepEqual(suite.cases.map((c) => c.name), m.results.map((x) => x.id));
    m.results.forEach((x, i) => {
      const c = suite.cases[i];
      const want = { pass: 'pass', warn: 'pass', fail: 'failure', crash: 'failure', skip: 'skipped' }[x.status];
      assert.equal(c.result, want, `${m.name} ${x.id}`);
      if (want === 'failure') {
        failures += 1;
        assert.equal(c.type, x.status);
        assert.ok(c.text.includes(x.message.split('\n')[0]), c.text);
        assert.ok(c.text.includes(`zorva-host validate ${m.name} --check ${x.id} --seed 7`), c.text);
      }
      if (want === 'skipped') {
        skipped += 1;
        assert.equal(c.message, x.message.split('\n')[0]);
      }
    });
  });
  assert.ok(failures > 0 && skipped > 0, 'the fixtures fail and skip checks');
  assert.equal(parsed.failures, failures);
  assert.equal(parsed.skipped, skipped);

  const s = zorva([...args, '--sarif']);
  assert.equal(s.status, 1, s.err);
  const sarif = validateSarif(file('validate.sarif', s.out));
  const results = sarif.runs[0].results;
  assert.equal(sarif.runs[0].properties.seed, 7);
  assert.match(s.err, /seed 7/);
  assert.equal(results.filter((x) => x.level === 'error').length, failures);
  assert.equal(results.filter((x) => x.level === 'note').length, skipped);
  for (const x of results.filter((y) => y.level === 'error')) assert.match(x.message.text, /--seed 7/);
});

test('run --expect G --junit FILE: a case per block, the changed one failing with its diff', () => {
  const golden = path.join(work, 'demo.rtw');
  assert.equal(zorva(['run', 'examples/demo.json', '--rtw', golden]).status, 0);
  const same = path.join(work, 'same.xml');
  assert.equal(zorva(['run', 'examples/demo.json', '--expect', golden, '--junit', same]).status, 0);
  const blocks = JSON.parse(fs.readFileSync(path.join(root, 'examples/demo.json'), 'utf8')).blocks;
  const clean = junit(same)[same];
  assert.equal(clean.tests, blocks.length);
  assert.equal(clean.failures, 0);

  const changed = fs.readFileSync(golden, 'utf8').replace(/Reload 4095/, 'Reload 4000');
  assert.notEqual(changed, fs.readFileSync(golden, 'utf8'));
  fs.writeFileSync(golden, changed);
  const xml = path.join(work, 'changed.xml');
  const r = zorva(['run', 'examples/demo.json', '--expect', golden, '--junit', xml]);
  assert.equal(r.status, 1);
  const suite = junit(xml)[xml].suites[0];
  assert.equal(suite.cases.length, blocks.length);
  const failing = suite.cases.filter((c) => c.result === 'failure');
  assert.equal(failing.length, 1);
  assert.match(failing[0].name, /Independent watchdog/);
  assert.match(failing[0].text, /Reload 4000 -> 4095/);
  // --junit needs the comparison.
  assert.equal(zorva(['run', 'examples/demo.json', '--junit', xml]).status, 2);
});

// The fenced block after "<!-- file: NAME -->" in a page.
function fileOf(page, name) {
  const m = page.match(new RegExp(`<!-- file: ${name.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')} -->\\n\`\`\`\\w*\\n([\\s\\S]*?)\`\`\``));
  assert.ok(m, `${name} in the page`);
  return m[1];
}

test('docs/ci.md: the pipeline runs as written, and its outputs are read by their consumers', () => {
  const page = fs.readFileSync(path.join(root, 'docs/ci.md'), 'utf8');
  const project = path.join(work, 'project');
  fs.mkdirSync(path.join(project, 'ci'), { recursive: true });
  fs.mkdirSync(path.join(project, 'models'));
  fs.writeFileSync(path.join(project, 'ci/check-models.sh'), fileOf(page, 'ci/check-models.sh'));
  // The workflow runs that script and nothing else of ours.
  const yaml = page.match(/```yaml\n([\s\S]*?)```/)[1];
  assert.ok(yaml.includes('run: sh ci/check-models.sh'));
  const env = { ...process.env, PATH: `${path.dirname(host)}:${process.env.PATH}` };
  const clean = examples.filter((f) => !f.endsWith('errors.json'));
  for (const m of clean) {
    const name = path.basename(m, '.json');
    fs.copyFileSync(m, path.join(project, 'models', `${name}.json`));
    assert.equal(zorva(['run', `models/${name}.json`, '--rtw', `models/${name}.rtw`], { cwd: project, env }).status, 0);
  }
  const sh = () => spawnSync('sh', ['ci/check-models.sh'], { cwd: project, env, encoding: 'utf8' });
  let r = sh();
  assert.equal(r.status, 0, r.stdout + r.stderr);
  const out = path.join(project, 'out');
  const names = clean.map((m) => path.basename(m, '.json'));
  for (const n of names) {
    validateSarif(path.join(out, `lint-${n}.sarif`));
    const x = path.join(out, `expect-${n}.xml`);
    assert.equal(junit(x)[x].failures, 0, n);
    assert.match(fs.readFileSync(path.join(out, `report-${n}.html`), 'utf8'), /^<!DOCTYPE html>/i);
  }
  // A changed golden file: the pipeline fails, its dashboard names the block.
  const rtw = path.join(project, 'models', `${names[0]}.rtw`);
  const before = fs.readFileSync(rtw, 'utf8');
  const after = before.replace(/(\n {4}\w+ )(\w+)\n/, '$1$2x\n');
  assert.notEqual(after, before);
  fs.writeFileSync(rtw, after);
  r = sh();
  assert.equal(r.status, 1, r.stdout + r.stderr);
  const x = path.join(out, `expect-${names[0]}.xml`);
  assert.equal(junit(x)[x].failures, 1);

  // The commands of "Checking modules", on the build's modules.
  const commands = page.split('## Checking modules')[1].match(/```sh\n([\s\S]*?)```/)[1].trim().split('\n');
  fs.symlinkSync(build, path.join(project, 'build'));
  for (const c of commands) {
    const run = spawnSync('sh', ['-c', c], { cwd: project, env, encoding: 'utf8' });
    assert.equal(run.status, 0, `${c}\n${run.stdout}${run.stderr}`);
  }
  const v = path.join(out, 'validate.xml');
  const parsed = junit(v)[v];
  assert.equal(parsed.suites.length, 24);
  assert.equal(parsed.failures, 0);
  validateSarif(path.join(out, 'validate.sarif'));
});
