// The web page end to end, in a real browser (the system's Chromium, driven
// by Playwright): every table value against `mcconv info --json`, every
// download against `mcconv convert` and `mcconv join` (and each card's values
// against the bytes it downloads), header edits, a raw binary, refused files,
// recordings, Play and the sound's files (WAV, lep, l50) for every machine at
// each speed it has, turbo included, a choice changed while playing, BASIC
// listings and their refusals, the cards moved and removed, the keyboard; served from a
// local web server, every state a user meets at four widths in both schemes
// with axe-core and the console watched, and the page again offline; no
// request outside the page's folder.
//   node page_test.mjs PAGE_DIR MCCONV REALFILES_DIR SCREENSHOT
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [pageDir, mcconvArgument, realDir, screenshot] = process.argv.slice(2);
const mcconv = path.resolve(mcconvArgument);
let failures = 0;
function check(condition, what) {
  if (!condition) {
    failures++;
    console.error('FAIL: ' + what);
  }
}

function run(args, cwd) {
  const result = spawnSync(mcconv, args, { cwd, maxBuffer: 1 << 26 });
  return { status: result.status, out: result.stdout, err: result.stderr.toString() };
}

// Small fixtures, written here.
const le16 = (v) => [v & 0xff, (v >> 8) & 0xff];
const bytes = (...parts) => Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p, 'latin1') : Buffer.from(p))));
const mzt = (attr, name17, dtadr, exadr, data) =>
  bytes([attr], name17, le16(data.length), le16(dtadr), le16(exadr), Buffer.alloc(104), data);
const p6 = (attr, dtadr, exadr, name6, data, declared = data.length) =>
  bytes([0xd3, 0xd3, 0xd3, attr], le16(declared), le16(dtadr), le16(exadr), name6, data);
const code = bytes([0x20, 0x09, 0x0d, 0x0a, 0x00, 0xc3, 0x00, 0x12]);
const fixtures = fs.mkdtempSync(path.join(os.tmpdir(), 'mcconv-web-'));
const fixture = (name, content) => {
  fs.writeFileSync(path.join(fixtures, name), content);
  return path.join(fixtures, name);
};
const tape = fixture('tape.mzt', bytes(mzt(1, 'LOADER' + '\r'.repeat(11), 0x1200, 0x1200, 'loader'),
  mzt(1, 'PART-B' + ' '.repeat(11), 0x1900, 0x1202, Buffer.alloc(300, 0x5a)), mzt(2, 'C\x80\xff"\\' + '\0'.repeat(12), 0x7900, 0x1204, 'c'), 'tail'));
const game = fixture('game.p6', p6(2, 0xc000, 0xc003, 'AB    ', code));
const hello = fixture('hello.obj', bytes('_SOS 01 1200 1234\n', code));
const short = fixture('short.p6', p6(1, 0x1200, 0x1200, 'SHORT ', 'abc', 16));
const broken = fixture('broken.obj', '_SOS 01 1200\nX');
const notes = fixture('notes.txt', 'hello world\n');
const raw = fixture('GAME.bin', code);
// Twelve records: a split's names are numbered -01 to -12, as mcconv names them.
const twelve = fixture('twelve.mzt', bytes(...Array.from({ length: 12 }, (_, i) =>
  mzt(1, ('PART' + (i + 1)).padEnd(17, '\r'), 0x1200, 0x1200, Buffer.alloc(i + 1, 0x41 + i)))));
// "TestHalt" as an MZ stores it: its lower-case letters in the machine's codes, the
// field ended by carriage returns; the page shows it as the command line does.
const halt = fixture('halt.mzt', mzt(1, Buffer.from([0x54, 0x92, 0xa4, 0x96, 0x48, 0xa1, 0xb8, 0x96, ...Array(9).fill(0x0d)]),
  0x1200, 0x1200, Buffer.from([0xc3, 0x00, 0x12, 0x76])));
const real = realDir && fs.existsSync(realDir)
  ? [...fs.readdirSync(path.join(realDir, 'mzt')).filter((f) => f.endsWith('.mzt')).map((f) => path.join(realDir, 'mzt', f)),
     ...fs.readdirSync(path.join(realDir, 'obj')).filter((f) => f.endsWith('.obj')).map((f) => path.join(realDir, 'obj', f))]
  : [];
if (real.length === 0) console.log('note: no real files at ' + realDir + '; the fixtures alone are used');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
});
const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 900 } });
const requests = [];
context.on('request', (request) => requests.push(request.url()));
const pageUrl = 'file://' + path.resolve(pageDir) + '/index.html';
let page = null;
// Any error the page writes to the console, or throws, fails the test.
function watch(tab) {
  tab.on('pageerror', (error) => check(false, 'page error: ' + error.message));
  tab.on('console', (message) => {
    if (message.type() === 'error') check(false, 'console error: ' + message.text());
  });
}

// A new tab for each part: Chromium holds back downloads from a tab that
// has made many, as a guard against pages that flood the disk.
async function open(files) {
  if (page !== null) await page.close();
  page = await context.newPage();
  watch(page);
  await page.goto(pageUrl);
  await page.waitForSelector('body[data-converter="ready"]');
  if (files.length > 0) {
    await page.setInputFiles('#files', files);
    await page.waitForSelector(`body[data-ready="${files.length}"]`);
  }
}

// The rows of the table, as the page shows them.
async function rows() {
  return page.$$eval('#records tbody tr[data-card]', (trs) => trs.map((tr) => {
    const text = (name) => tr.querySelector('td.' + name).textContent;
    const cut = tr.querySelector('td.name small.cut');  // a note beside the name, not the name
    const name = text('name').slice(0, text('name').length - (cut ? cut.textContent.length : 0));
    return { file: tr.dataset.file, record: Number(tr.dataset.record), format: text('format'), attr: text('attr'),
             dtadr: text('dtadr'), exadr: text('exadr'), size: text('size'), name,
             problems: text('problems'), notes: text('notes'),
             downloadable: !tr.querySelector('button.download').disabled };
  }));
}

const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');
// A JSON name as info's text output writes it: its text (a byte with no
// character already {XX}) in double quotes, '"' and '\\' after a backslash.
function textName(name) {
  if (name === null) return '';
  return '"' + name.replace(/["\\]/g, (c) => '\\' + c) + '"';
}

// The names mcconv convert gives the records it writes of `file` in
// `format`, in their order, from its --verbose lines ("... -> DIR/NAME: ...").
function cliNames(file, format, several) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'mcconv-names-'));
  const args = ['convert', '--to', format, '-v', '-d', folder, ...(several ? ['--all-records'] : []), path.basename(file)];
  const told = run(args, path.dirname(file)).err;
  fs.rmSync(folder, { recursive: true });
  return [...told.matchAll(/ -> (.*?): /g)].map((m) => path.basename(m[1]));
}

async function rowElement(file, record) {
  return page.$(`#records tbody tr[data-file="${file}"][data-record="${record}"]`);
}

// Clicks and waits for the download. Chromium drops one now and then when
// many come in a short time: another click is then a new request, as a user
// would make it.
async function clickForDownload(click) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const waiting = page.waitForEvent('download', { timeout: 3000 }).catch(() => null);
    await click();
    const saved = await waiting;
    if (saved !== null) return saved;
    await page.waitForTimeout(1000);
  }
  throw new Error('no download after five clicks');
}

async function download(file, record) {
  const saved = await clickForDownload(async () => (await (await rowElement(file, record)).$('button.download')).click());
  return { name: saved.suggestedFilename(), bytes: fs.readFileSync(await saved.path()) };
}

// 1. Every value of the table against mcconv info --json, for real files and fixtures.
let filled = 0;
if (real.length > 0) {  // measured, not asserted: from opening the page to the filled table
  const started = Date.now();
  await open(real);
  filled = Date.now() - started;
}
const everything = [...real, tape, game, hello, short, broken, notes, twelve, halt];
await open(everything);
const shown = await rows();
let records = 0;
for (const file of everything) {
  const name = path.basename(file);
  const info = run(['info', '--json', name], path.dirname(file)).out.toString().split('\n').filter(Boolean).map(JSON.parse);
  const several = info.length > 1;
  for (const [index, object] of info.entries()) {
    const record = object.record || index + 1;
    const row = shown.find((r) => r.file === name && r.record === record);
    records++;
    if (!row) { check(false, `${name} record ${record}: no row`); continue; }
    if (object.error !== undefined) {
      // The page says it in its own words where the command line names options.
      const inPage = object.error.startsWith('not an obj, p6, mzt, hex or wav file')
        ? 'not an obj, p6, mzt, hex or wav file; if it is a raw binary, tick "raw binary" and give its load address'
        : object.error;
      check(row.problems.includes(inPage), `${name}: the problem "${inPage}" is shown (got "${row.problems}")`);
      check(!row.downloadable, `${name}: a refused file offers no download`);
      continue;
    }
    check(row.format === object.format, `${name} ${record}: format ${row.format} / ${object.format}`);
    check(row.attr === hex(object.attr, 2), `${name} ${record}: ATTR ${row.attr} / ${object.attr}`);
    check(row.dtadr === hex(object.dtadr, 4), `${name} ${record}: DTADR ${row.dtadr} / ${object.dtadr}`);
    check(row.exadr === hex(object.exadr, 4), `${name} ${record}: EXADR ${row.exadr} / ${object.exadr}`);
    check(row.size === hex(object.size, 4), `${name} ${record}: SIZE ${row.size} / ${object.size}`);
    check(row.name === textName(object.name), `${name} ${record}: name ${row.name} / ${JSON.stringify(object.name)}`);
    const problems = [];
    if (object.present < object.size) problems.push(`short data block: ${object.present} of ${object.size} bytes present`);
    if (object.trailing > 0) problems.push(`${object.trailing} bytes after the data block`);
    check(row.problems === problems.join('\n'), `${name} ${record}: problems "${row.problems}" / "${problems.join('; ')}"`);
    check(row.downloadable, `${name} ${record}: downloadable`);
  }
  if (several) check(shown.filter((r) => r.file === name).length === info.length, `${name}: one row per record`);
}
check(shown.length === records, `${shown.length} rows for ${records} records`);
// Screenshots for the README, at a desktop's width and a phone's.
if (real.length > 0) {
  await page.setViewportSize({ width: 1200, height: 900 });
  await page.screenshot({ path: screenshot.replace(/\.png$/, '-1200.png'), fullPage: true });
  await page.setViewportSize({ width: 375, height: 800 });
  await page.screenshot({ path: screenshot.replace(/\.png$/, '-375.png'), fullPage: false });
  await page.setViewportSize({ width: 1400, height: 900 });
}

{
  const haltRow = shown.find((r) => r.file === 'halt.mzt');
  check(haltRow && haltRow.name === '"TestHalt"', 'a name in the machine\'s letters shows as the machine shows it: ' +
        (haltRow && haltRow.name));
  const tapeName = shown.find((r) => r.file === 'tape.mzt' && r.record === 3);
  check(tapeName && tapeName.name === '"C{80}{FF}\\"\\\\"', 'bytes with no character show as {XX}: ' + (tapeName && tapeName.name));
}

// 2. Each downloadable row in each format, against mcconv convert.
for (const format of ['obj', 'p6', 'mzt', 'bin']) {
  await open(everything);
  await page.selectOption('#target', format);
  const named = new Map();  // each file's names as mcconv gives them, those not yet met first
  for (const row of shown.filter((r) => r.downloadable)) {
    const file = everything.find((f) => path.basename(f) === row.file);
    const several = shown.filter((r) => r.file === row.file).length > 1;
    if (!named.has(row.file)) named.set(row.file, cliNames(file, format, several));
    if (process.env.VERBOSE) console.log('download', format, row.file, row.record);
    const got = await download(row.file, row.record);
    const expected = run(['convert', '--to', format, '--record', String(row.record), '-o', '-', row.file], path.dirname(file));
    check(got.bytes.equals(expected.out), `${row.file} ${row.record} as ${format}: the same bytes as mcconv convert`);
    if (format === 'mzt') {
      const header = got.bytes;
      check(hex(header[0], 2) === row.attr && hex(header.readUInt16LE(18), 4) === row.size &&
            hex(header.readUInt16LE(20), 4) === row.dtadr && hex(header.readUInt16LE(22), 4) === row.exadr,
            `${row.file} ${row.record}: the card shows what its mzt holds`);
    }
    const expectedName = named.get(row.file).shift();
    check(got.name === expectedName, `${row.file} ${row.record}: saved as ${got.name}, mcconv names it ${expectedName}`);
  }
}

// 3. Header edits, with the command line's checks and messages.
await open([hello]);
await page.selectOption('#target', 'mzt');
async function edit(file, record, field, value) {
  const tr = await rowElement(file, record);
  const form = await tr.$('details.edit');
  if (form && !(await form.evaluate((d) => d.open))) await (await form.$('summary')).click();
  await (await tr.$('input.' + field)).fill(value);
  await (await tr.$('input.' + field)).dispatchEvent('change');
}
await edit('hello.obj', 1, 'load', '0x3000');
await edit('hello.obj', 1, 'exec', '3003');
await edit('hello.obj', 1, 'attr', '2');
await edit('hello.obj', 1, 'name', 'EDITED NAME');
if (process.env.VERBOSE) console.log('edited row', JSON.stringify((await rows()).find((r) => r.file === 'hello.obj')));
let edited = await download('hello.obj', 1);
let expected = run(['convert', '--to', 'mzt', '--load', '0x3000', '--exec', '3003', '--attr', '2', '--name', 'EDITED NAME',
                    '-o', '-', 'hello.obj'], fixtures);
check(edited.bytes.equals(expected.out), 'edited header: the same bytes as mcconv convert with the options');
const editedRow = (await rows()).find((r) => r.file === 'hello.obj');
check(editedRow.dtadr === '3000' && editedRow.exadr === '3003' && editedRow.attr === '02', 'the row shows the edited values');
const fieldError = async (file, record, field) => (await (await rowElement(file, record)).$('span.error.' + field)).textContent();
const fieldValue = async (file, record, field) => (await (await rowElement(file, record)).$('input.' + field)).inputValue();
check(await fieldValue('hello.obj', 1, 'load') === '0x3000' && await fieldValue('hello.obj', 1, 'name') === 'EDITED NAME',
      'the edit fields show the values being edited');
await edit('hello.obj', 1, 'attr', '100');
let row = (await rows()).find((r) => r.file === 'hello.obj');
check(await fieldError('hello.obj', 1, 'attr') === 'not a hexadecimal byte from 0 to FF', 'a range error is told beside its field, in the page\'s words');
check(!row.downloadable, 'no download while a value is out of range');
await edit('hello.obj', 1, 'attr', '2');
check(await fieldError('hello.obj', 1, 'attr') === '', 'the error goes once the value is right');
// A typed name goes into the target's characters, an escape as its byte, as --name does.
await open([halt]);
await page.selectOption('#target', 'mzt');
check(await fieldValue('halt.mzt', 1, 'name') === 'TestHalt', 'the name field holds the name as text');
await edit('halt.mzt', 1, 'name', 'Ab{C5}');
edited = await download('halt.mzt', 1);
expected = run(['convert', '--to', 'mzt', '--name', 'Ab{C5}', '-o', '-', 'halt.mzt'], fixtures);
check(edited.bytes.equals(expected.out) && edited.bytes.subarray(1, 4).equals(Buffer.from([0x41, 0x9a, 0xc5])),
      'an edited name is stored as mcconv convert --name stores it');
// An error stays on its record: the other records of a tape image are as they were.
await open([tape]);
check(await fieldValue('tape.mzt', 2, 'load') === '1900' && await fieldValue('tape.mzt', 2, 'name') === 'PART-B',
      'the edit fields hold the current values');
await edit('tape.mzt', 2, 'load', '10000');
check(await fieldError('tape.mzt', 2, 'load') === 'not a hexadecimal address from 0 to FFFF', 'an address range error is told');
const tapeRows = await rows();
check(!tapeRows.find((r) => r.record === 2).downloadable && tapeRows.find((r) => r.record === 1).downloadable &&
      tapeRows.find((r) => r.record === 3).downloadable && await fieldError('tape.mzt', 1, 'load') === '',
      'an error stays on its record');
await edit('tape.mzt', 2, 'load', '2000');
const moved = (await rows()).find((r) => r.record === 2);
check(moved.dtadr === '2000' && (await rows()).find((r) => r.record === 1).dtadr === '1200', 'an edit changes its record only');

// 3b. What people do with the keyboard and the mouse: an edit corrected,
// Tab to the next field, a click on Download straight after typing.
await open([hello]);
await page.selectOption('#target', 'mzt');
{
  const tr = await rowElement('hello.obj', 1);
  await (await tr.$('details.edit summary')).click();
  const load = await tr.$('input.load');
  await load.fill('0x2000');
  await page.keyboard.press('Tab');
  check(await page.evaluate(() => document.activeElement && document.activeElement.className) === 'exec',
        'Tab from the load address reaches the run address field');
  await load.fill('2000');
  await page.keyboard.press('Tab');
  let saved = await download('hello.obj', 1);
  check(saved.bytes.equals(run(['convert', '--to', 'mzt', '--load', '2000', '-o', '-', 'hello.obj'], fixtures).out),
        'an edit corrected (0x2000, then 2000) is what the file gets');
  check((await rows())[0].dtadr === '2000', 'and what the row shows');
  // Typed, then Download clicked at once: the first click downloads the edit.
  await (await tr.$('input.exec')).fill('2003');
  const waiting = page.waitForEvent('download', { timeout: 5000 }).catch(() => null);
  await (await tr.$('button.download')).click();
  saved = await waiting;
  check(saved !== null && fs.readFileSync(await saved.path()).equals(
    run(['convert', '--to', 'mzt', '--load', '2000', '--exec', '2003', '-o', '-', 'hello.obj'], fixtures).out),
        'the first click on Download after typing downloads, with the value typed');
  // Two inputs that convert to one name: both in the zip.
  const twin = fixture('hello.p6', p6(1, 0x1200, 0x1200, 'HELLO ', code));
  await open([hello, twin]);
  const zip = fs.readFileSync(await (await clickForDownload(() => page.click('#all'))).path());
  const names = [];
  for (let at = 0; zip.readUInt32LE(at) === 0x04034b50;) {
    const size = zip.readUInt32LE(at + 18), nameLength = zip.readUInt16LE(at + 26);
    names.push(zip.subarray(at + 30, at + 30 + nameLength).toString());
    at += 30 + nameLength + size;
  }
  check(names.join(',') === 'hello.mzt,hello-2.mzt', 'two files of one name in the zip are both kept: ' + names.join(','));
}

// 4b. A name longer than the target's field is said to be cut.
{
  await open(real.length > 0 ? real.filter((f) => f.endsWith('snail_memory-dirtinizer.mzt')) : [tape]);
  await page.selectOption('#target', 'p6');
  const cut = await page.textContent('#records tbody tr td.name small.cut');
  check(real.length === 0 || cut === ' cut to 6 characters in p6: "MEM DI"', 'a name cut in the file is said so: ' + cut);
  await page.selectOption('#target', 'mzt');
  check(await page.textContent('#records tbody tr td.name small.cut') === '', 'and not where it fits');
}

// 4a. A compressed sound is said to be one, and offered no "raw binary".
{
  const mp3 = fixture('tape.mp3', bytes([0xff, 0xfb, 0x50, 0xc4], Buffer.alloc(400)));
  await open([mp3]);
  const sound = (await rows())[0];
  check(sound.problems.startsWith('an MP3 file, a compressed sound: decode it to a WAV file first'),
        'an MP3 is said to be a compressed sound: ' + sound.problems);
  check(await (await rowElement('tape.mp3', 1)).$('input.raw') === null, 'an MP3 is offered no "raw binary"');
}

// 4. A raw binary, once the user says so and gives its load address.
await open([raw]);
row = (await rows())[0];
check(row.problems.startsWith('not an obj, p6, mzt, hex or wav file'), 'a raw binary is not guessed');
check(!row.problems.includes('--') && !row.problems.includes('mcconv:'), 'the page speaks its own words: ' + row.problems);
await (await (await rowElement('GAME.bin', 1)).$('input.raw')).click();  // the table is drawn anew
row = (await rows())[0];
check(row.problems === 'give the load address of the raw binary', 'a raw binary needs its load address: ' + row.problems);
await edit('GAME.bin', 1, 'load', '1200');
row = (await rows())[0];
check(row.format === 'bin' && row.dtadr === '1200' && row.exadr === '1200' && row.attr === '01', 'the raw binary\'s values');
const built = await download('GAME.bin', 1);
expected = run(['convert', '--from', 'bin', '--load', '1200', '--to', 'mzt', '-o', '-', 'GAME.bin'], fixtures);
check(built.bytes.equals(expected.out) && built.name === 'GAME.mzt', 'the raw binary as mzt: the same bytes and name');

// 5. One tape image of every row, against mcconv join.
const good = [hello, tape, game, short, twelve];
for (const format of ['mzt', 'p6']) {
  await open(good);
  await page.selectOption('#target', format);
  const saved = await clickForDownload(() => page.click('#image'));
  const image = fs.readFileSync(await saved.path());
  const joined = run(['join', '--to', format, '-o', '-', ...good.map((f) => path.basename(f))], fixtures);
  check(image.equals(joined.out), `the ${format} tape image: the same bytes as mcconv join`);
}
await page.selectOption('#target', 'obj');
check(await page.$eval('#image', (b) => b.disabled), 'no tape image of obj files');

// 5b. The tape sound: a record's WAV, all records as one recording, a
// recording read back (ours, and castool's where it is installed), and Play.
await open([hello]);
await page.selectOption('#target', 'wav');
{
  const got = await download('hello.obj', 1);
  const expected = run(['convert', '--to', 'wav', '-o', '-', 'hello.obj'], fixtures);
  check(got.bytes.equals(expected.out) && got.name === 'hello.wav', 'a record as wav: the same bytes as mcconv convert --to wav');
}
await open([hello, game]);
await page.selectOption('#target', 'wav');
const savedWav = await clickForDownload(() => page.click('#image'));
const joinedWav = run(['join', '--to', 'wav', '-o', '-', 'hello.obj', 'game.p6'], fixtures);
check(fs.readFileSync(await savedWav.path()).equals(joinedWav.out), 'all records as one recording: the same bytes as mcconv join --to wav');
const recordings = [fixture('ours.wav', joinedWav.out)];
// A real file where the folder is there (castool aborts on some small files).
const realRam = realDir ? path.join(realDir, 'mzt', 'snail_ram-check.mzt') : '';
const single = fs.existsSync(realRam) ? fixture('single.mzt', fs.readFileSync(realRam))
  : fixture('single.mzt', mzt(1, 'SINGLE\r' + ' '.repeat(10), 0x1200, 0x1234, Buffer.alloc(300, 0x5a)));
recordings.push(fixture('ours-real.wav', run(['convert', '--to', 'wav', '-o', '-', 'single.mzt'], fixtures).out));
const castool = spawnSync('castool', ['convert', 'mz', single, path.join(fixtures, 'theirs.wav')]);
if (castool.status === 0) recordings.push(path.join(fixtures, 'theirs.wav'));
else console.log('note: castool (mame-tools) is not installed; its recording is left out');
for (const recording of recordings) {
  const name = path.basename(recording);
  await open([recording]);
  const info = run(['info', '--json', name], fixtures).out.toString().split('\n').filter((l) => l !== '').map((l) => JSON.parse(l));
  const listed = (await rows()).filter((r) => r.file === name);
  check(info.length > 0 && listed.length === info.length, `${name}: one row per program (${listed.length} / ${info.length})`);
  for (const object of info) {
    const row = listed.find((r) => r.record === object.record);
    if (!row) { check(false, `${name} ${object.record}: no row`); continue; }
    check(row.format === 'wav' && row.attr === hex(object.attr, 2) && row.dtadr === hex(object.dtadr, 4) &&
          row.size === hex(object.size, 4) && row.name === textName(object.name),
          `${name} ${object.record}: the values of mcconv info --json`);
    check(row.notes.includes('header: ' + object.header + ', data: ' + object.data), `${name} ${object.record}: how it was read`);
    check(!row.problems.includes('header: '), `${name} ${object.record}: how it was read is a note, not a problem`);
  }
  await page.selectOption('#target', 'mzt');
  const got = await download(name, 1);
  const expected = run(['convert', '--to', 'mzt', '--record', '1', '-o', '-', name], fixtures);
  check(got.bytes.equals(expected.out), `${name}: its first program as mzt, the same bytes as mcconv convert`);
}
// 5b'. A recording whose data block was silenced at the same place in both
// copies: its picture, the report in words, and "salvage", whose bytes are
// those of mcconv convert --salvage.
{
  const clean = run(['convert', '--to', 'wav', '-o', '-', 'hello.obj'], fixtures).out;
  fs.writeFileSync(path.join(fixtures, 'clean.wav'), clean);
  const report = JSON.parse(run(['info', '--report', '--json', 'clean.wav'], fixtures).out.toString());
  const [from, to] = report.data_block;
  const damaged = Buffer.from(clean);
  for (const at of [(from + to) / 2, (from + to) / 2 + (to - from) + 0.13]) {
    const start = 44 + Math.round(at * 44100);
    damaged.fill(0x80, start, start + Math.round(0.03 * 44100));
  }
  fs.writeFileSync(path.join(fixtures, 'dam.wav'), damaged);
  await open([path.join(fixtures, 'dam.wav')]);
  await page.selectOption('#target', 'mzt');
  await page.waitForSelector('tr.picture svg');
  const words = await page.$eval('#records tbody tr[data-file="dam.wav"] pre.report', (pre) => pre.textContent);
  check(/doubtful at \d:\d\d\.\d: \d+ bytes? \(/.test(words) && words.includes('polarity: as written'),
        `the report in words: "${words}"`);
  const salvaged = await clickForDownload(async () =>
    (await (await rowElement('dam.wav', 1)).$('button.salvage')).click());
  const cli = run(['convert', '--to', 'mzt', '--salvage', '-o', '-', 'dam.wav'], fixtures);
  check(salvaged.suggestedFilename() === 'dam.damaged.mzt' &&
        fs.readFileSync(await salvaged.path()).equals(cli.out) && cli.out.length > 128,
        `salvage: ${salvaged.suggestedFilename()}, the bytes of mcconv convert --salvage`);
  const svg = await page.$eval('tr.picture svg', (node) => node.outerHTML);
  check(svg.includes('program 1, damaged'), 'the picture has a close view of the damaged place');
  await page.click('tr.picture svg a rect');
  check(await page.evaluate(() => location.hash) === '#f0-close-1', 'a click on the damaged place goes to its close view');
}
// A loader's next block (a tape mark and a block, no header): Salvage saves
// its bytes, as mcconv convert --salvage writes them.
{
  const first = run(['convert', '--to', 'wav', '-o', '-', 'hello.obj'], fixtures).out;
  const second = run(['convert', '--to', 'wav', '-o', '-', 'game.p6'], fixtures).out;
  fs.writeFileSync(path.join(fixtures, 'second.wav'), second);
  const [from] = JSON.parse(run(['info', '--report', '--json', 'second.wav'], fixtures).out.toString()).data_block;
  const tail = second.subarray(44 + Math.round((from - 5.6) * 44100));
  const joined = Buffer.concat([first, tail]);
  joined.writeUInt32LE(joined.length - 8, 4);
  joined.writeUInt32LE(joined.length - 44, 40);
  fs.writeFileSync(path.join(fixtures, 'loader.wav'), joined);
  await open([path.join(fixtures, 'loader.wav')]);
  const saved = await clickForDownload(async () =>
    (await (await rowElement('loader.wav', 2)).$('button.salvage')).click());
  run(['convert', '--to', 'mzt', '--all-records', '--salvage', '-d', 'loader-out', 'loader.wav'], fixtures);
  const cli = fs.readFileSync(path.join(fixtures, 'loader-out', 'loader-2.bin'));
  check(saved.suggestedFilename() === 'loader-2.bin' && fs.readFileSync(await saved.path()).equals(cli),
        `a block without a header: ${saved.suggestedFilename()}, the bytes of mcconv convert --salvage`);
}
// Plays with `click`, then lets the clock run through `seconds` (the
// player makes its pieces as they come due): the pieces heard, back to
// back, and how long the longest was. What goes to the audio device is
// heard through a clock the test moves: each piece of sound as it is
// started, the time it is due, its 8-bit samples.
async function heard(click, seconds) {
  await page.evaluate(() => {
    if (window.mcconvHeard === undefined) {
      window.mcconvClock = 0;
      Object.defineProperty(BaseAudioContext.prototype, 'currentTime', { get: () => window.mcconvClock });
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (when) {
        const samples = this.buffer.getChannelData(0);
        const bytes = new Uint8Array(samples.length);
        for (let i = 0; i < samples.length; i++) bytes[i] = Math.round(samples[i] * 128 + 128);
        window.mcconvHeard.push({ when, rate: this.buffer.sampleRate, bytes });
        return start.call(this, when);
      };
    }
    window.mcconvHeard = [];
  });
  await click();
  await page.waitForSelector('#player:not([hidden])');
  const early = await page.evaluate(() => window.mcconvHeard.length);
  await page.evaluate((s) => { window.mcconvClock += s; }, seconds);
  await page.waitForTimeout(400);
  return page.evaluate((early) => {
    const pieces = window.mcconvHeard;
    const rate = pieces[0].rate;
    let due = pieces[0].when, longest = 0, inOrder = true, text = '';
    for (const p of pieces) {
      inOrder = inOrder && Math.abs(p.when - due) < 1e-6;
      due += p.bytes.length / rate;
      longest = Math.max(longest, p.bytes.length / rate);
      for (let i = 0; i < p.bytes.length; i += 32768) text += String.fromCharCode(...p.bytes.subarray(i, i + 32768));
    }
    return { rate, early, pieces: pieces.length, longest, inOrder, base64: btoa(text),
             time: document.getElementById('time').textContent };
  }, early);
}
// The samples of one of mcconv's WAV files.
function samplesOf(wav) { return wav.subarray(44, 44 + wav.readUInt32LE(40)); }

await open([hello]);
const played = await heard(async () => (await (await rowElement('hello.obj', 1)).$('button.play')).click(), 100);
const atRate = run(['convert', '--to', 'wav', '--rate', String(played.rate), '-o', '-', 'hello.obj'], fixtures);
check(Buffer.from(played.base64, 'base64').equals(samplesOf(atRate.out)) && played.inOrder,
      `Play: the samples of mcconv convert --to wav --rate ${played.rate}, each piece due as the last ends`);
check(played.time.endsWith('0:00 to go'), `Play's clock runs to the end: ${played.time}`);
await page.click('#stop');
check(await page.$eval('#player', (p) => p.hidden), 'Stop ends it');
// While playing the screen is kept on, and the lock screen shows what plays.
await page.evaluate(() => {
  window.mcconvLocks = { asked: [], released: 0 };
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request: async (type) => {
    window.mcconvLocks.asked.push(type);
    return { release: async () => { window.mcconvLocks.released++; } };
  } } });
});
await (await (await rowElement('hello.obj', 1)).$('button.play')).click();
await page.waitForFunction(() => window.mcconvLocks.asked.length > 0);
const session = await page.evaluate(() => ({ title: navigator.mediaSession.metadata.title,
  artist: navigator.mediaSession.metadata.artist, state: navigator.mediaSession.playbackState }));
check(session.title === 'hello.obj' && session.artist === 'MZ-700 signal' && session.state === 'playing',
      `the lock screen shows what plays: ${JSON.stringify(session)}`);
await page.click('#stop');
const locks = await page.evaluate(() => ({ ...window.mcconvLocks, state: navigator.mediaSession.playbackState }));
check(locks.asked.join() === 'screen' && locks.released === 1 && locks.state === 'none',
      `the screen is kept on while it plays, and let go after: ${JSON.stringify(locks)}`);
check((await page.textContent('#status')).startsWith('Stopped'), 'after Stop the status says so');
await (await (await rowElement('hello.obj', 1)).$('button.play')).click();
await page.waitForSelector('#player:not([hidden])');
await page.keyboard.press('Escape');
check(await page.$eval('#player', (p) => p.hidden), 'Escape stops playing');
await open([hello, game]);
{
  const all = await heard(() => page.click('#play-all'), 1000);
  const cli = run(['join', '--to', 'wav', '--rate', String(all.rate), '-o', '-', 'hello.obj', 'game.p6'], fixtures).out;
  const total = cli.readUInt32LE(40) / all.rate;
  check(Buffer.from(all.base64, 'base64').equals(samplesOf(cli)) && all.inOrder, 'Play all: the samples of mcconv join --to wav');
  check(total > 10 && all.longest <= 4 && all.early * 4 <= 12,
        `Play all makes the sound a few seconds at a time, as it comes due (${all.early} pieces at the start, ` +
        `the longest ${all.longest.toFixed(2)} s of ${total.toFixed(0)} s)`);
  // A download between two pieces leaves the sound being played alone.
  await page.click('#stop');
  await page.evaluate(() => { window.mcconvHeard = []; });
  await page.click('#play-all');
  await page.waitForSelector('#player:not([hidden])');
  await page.selectOption('#target', 'mzt');
  await download('hello.obj', 1);
  await page.evaluate(() => { window.mcconvClock += 1000; });
  await page.waitForTimeout(400);
  const length = await page.evaluate(() => window.mcconvHeard.reduce((n, p) => n + p.bytes.length, 0));
  check(length === cli.readUInt32LE(40), `a download while playing: the whole sound still played (${length} samples)`);
  await page.click('#stop');
}

// 5c. Every machine's sound, at each speed it has: Play, the WAV download
// and the pulse files as mcconv convert --to wav (lep, l50) --machine with
// --fast, --turbo and --invert makes them; the recording read back as
// mcconv info reads it; the choice is remembered between visits.
const machineNames = await page.$$eval('#machine option', (options) => options.map((o) => o.value));
check(['mz80k', 'mz80a', 'mz700', 'mz800', 'mz1500', 'mz80b', 'mz2000', 'mz2200'].every((m) => machineNames.includes(m)),
      `the machines are the core's: ${machineNames.join(', ')}`);
// The speeds offered are the core's table's: each machine's turbo signals as --turbo takes them.
for (const name of machineNames) {
  await page.selectOption('#machine', name);
  const offered = await page.$$eval('#speed option', (options) => options.map((o) => o.value));
  const turbo = ['2', '3'].filter((n) => run(['convert', '--to', 'wav', '--machine', name, '--turbo', n, '-o', '-', 'hello.obj'],
                                               fixtures).status === 0).map((n) => 'turbo' + n);
  const fast = run(['convert', '--to', 'wav', '--machine', name, '--fast', '-o', '-', 'hello.obj'], fixtures).status === 0;
  const expectedSpeeds = [''].concat(fast ? ['fast'] : [], turbo);
  check(offered.join() === expectedSpeeds.join(), `the ${name}'s speeds: ${offered.join()} (mcconv takes ${expectedSpeeds.join()})`);
}
// A speed chosen (a machine with one speed offers no choice).
async function chooseSpeed(speed) {
  if (await page.$eval('#speed', (select) => select.value) !== speed) await page.selectOption('#speed', speed);
}
// [machine, speed, the CLI's flags, what Play says]
const soundCases = [
  ['mz2000', '', [], 'MZ-2000 signal'], ['mz1500', 'fast', ['--fast'], 'MZ-1500 signal, fast'],
  ['mz700', '', ['--invert'], 'MZ-700 signal, inverted'], ['mz80a', '', [], 'MZ-80A signal'],
  ['mz700', 'turbo2', ['--turbo', '2'], 'MZ-700 turbo 2x signal'], ['mz1500', 'turbo3', ['--turbo', '3'], 'MZ-1500 turbo 3x signal'],
  ['mz800', 'turbo3', ['--turbo', '3', '--invert'], 'MZ-800 turbo 3x signal, inverted'],
  ['mz80k', 'turbo2', ['--turbo', '2'], 'MZ-80K turbo 2x signal'],
];
for (const [name, speed, options, words] of soundCases) {
  const inverted = options.includes('--invert');
  await open([hello]);
  await page.selectOption('#machine', name);
  await chooseSpeed(speed);
  await page.selectOption('#rate', '0');
  if ((await page.$eval('#invert', (f) => f.checked)) !== inverted) await page.click('#invert');
  const flags = ['--machine', name, ...options];
  let said = '', left = '';
  const sound = await heard(async () => {
    await (await (await rowElement('hello.obj', 1)).$('button.play')).click();
    [said, left] = await page.evaluate(() => [document.getElementById('status').textContent,
                                              document.getElementById('time').textContent]);
  }, 100);
  const seconds = samplesOf(run(['convert', '--to', 'wav', ...flags, '-o', '-', 'hello.obj'], fixtures).out).length /
                  (speed.startsWith('turbo') ? 88200 : 44100);
  const clockText = Math.floor(Math.round(seconds) / 60) + ':' + String(Math.round(seconds) % 60).padStart(2, '0');
  check(await page.textContent('#player-signal') === words && await page.textContent('#playing') === 'hello.obj',
        `Play says what plays: ${await page.textContent('#playing')}, ${await page.textContent('#player-signal')} (${words})`);
  check(said === `Playing hello.obj, ${words}: ${clockText}` && left === `0:00 played, ${clockText} to go` &&
        sound.time.endsWith('0:00 to go'), `and the time left: "${said}", "${left}", then "${sound.time}" (${clockText})`);
  const cli = run(['convert', '--to', 'wav', ...flags, '--rate', String(sound.rate), '-o', '-', 'hello.obj'], fixtures);
  check(Buffer.from(sound.base64, 'base64').equals(samplesOf(cli.out)), `Play, ${words}: mcconv's samples`);
  await page.click('#stop');
  // The name carries the machine and the speed, where not the MZ-700's standard signal as written.
  const tags = (name === 'mz700' ? '' : '-' + name) + (speed === 'fast' ? '-fast' : speed ? '-turbo' + speed.slice(5) + 'x' : '') +
               (inverted ? '-inverted' : '');
  for (const format of ['wav', 'lep', 'l50']) {
    await page.selectOption('#target', format);
    const got = await download('hello.obj', 1);
    const expected = run(['convert', '--to', format, ...flags, '-o', '-', 'hello.obj'], fixtures);
    check(expected.status === 0 && got.bytes.equals(expected.out), `the ${format}, ${words}: mcconv's bytes`);
    check(got.name === `hello${tags}.${format}`, `the ${format}'s name carries the signal: ${got.name} (hello${tags}.${format})`);
    if (format !== 'wav') continue;
    const back = fixture(`for-${name}-${speed}.wav`, got.bytes);
    const info = JSON.parse(run(['info', '--json', path.basename(back)], fixtures).out.toString().split('\n')[0]);
    await open([back]);
    const row = (await rows()).find((r) => r.file === path.basename(back));
    check(row && (info.error !== undefined ? row.problems.includes(info.error)
                                           : row.notes.includes(`signal: ${info.signal}, speed ${info.speed.toFixed(2)}`)),
          `its recording read back as mcconv info reads it: ${info.error || info.signal} (${row && (row.notes || row.problems)})`);
    await open([hello]);
  }
}
// A tape image of two programs at 2x, each after its loader, as mcconv join --turbo 2 makes it.
await open([hello, game]);
await page.selectOption('#machine', 'mz800');
await chooseSpeed('turbo2');
for (const format of ['wav', 'lep']) {
  await page.selectOption('#target', format);
  const saved = await clickForDownload(() => page.click('#image'));
  const joined = run(['join', '--to', format, '--machine', 'mz800', '--turbo', '2', '-o', '-', 'hello.obj', 'game.p6'], fixtures);
  check(fs.readFileSync(await saved.path()).equals(joined.out) && saved.suggestedFilename() === `tape-mz800-turbo2x.${format}`,
        `the turbo tape image as ${format} (${saved.suggestedFilename()}): the bytes of mcconv join --turbo 2`);
}
check(await page.$eval('#invert', (f) => !f.disabled), 'a turbo signal is offered in the other polarity too');
await chooseSpeed('');
await chooseSpeed('fast');
check(await page.$eval('#speed', (f) => f.value === 'fast' && !f.disabled), 'fast is offered for the standard machines');
await page.selectOption('#machine', 'mz80b');
check(await page.$eval('#speed', (f) => f.disabled && f.value === ''), 'and not for the B series, which has one speed');
await page.reload();
await page.waitForFunction(() => document.getElementById('machine').options.length > 0);
check(await page.$eval('#machine', (m) => m.value) === 'mz80b', 'the machine chosen is remembered between visits');
await page.selectOption('#machine', 'mz1500');
await chooseSpeed('turbo3');
await page.reload();
await page.waitForFunction(() => document.getElementById('machine').options.length > 0);
check(await page.$eval('#speed', (m) => m.value) === 'turbo3', 'and its speed');
await chooseSpeed('');
await page.selectOption('#machine', 'mz700');

// 5c'. A choice changed while playing: the sound plays on in the signal it
// began with (a machine is loading it), the bar says that signal, and the
// status says the new one is for the next Play.
for (const [machine, speed] of [['mz2000', ''], ['mz700', 'turbo2']]) {
  await open([hello]);
  await page.selectOption('#machine', 'mz700');
  await chooseSpeed('');
  const played = await heard(async () => {
    await (await (await rowElement('hello.obj', 1)).$('button.play')).click();
    await page.waitForSelector('#player:not([hidden])');
    await page.selectOption('#machine', machine);
    await chooseSpeed(speed);
  }, 100);
  const cli = run(['convert', '--to', 'wav', '--rate', String(played.rate), '-o', '-', 'hello.obj'], fixtures);
  const status = await page.textContent('#status');
  check(Buffer.from(played.base64, 'base64').equals(samplesOf(cli.out)) && played.early * 3.95 < cli.out.readUInt32LE(40) / played.rate,
        `the ${machine} ${speed} chosen while playing: the sound goes on as it began (${played.early} pieces before the change)`);
  check(await page.textContent('#player-signal') === 'MZ-700 signal' && status.startsWith('Still playing hello.obj in the MZ-700 signal; the ') &&
        status.endsWith(' is for the next Play'), `and says so: ${status}`);
  await page.click('#stop');
  await chooseSpeed('');
}

// A 10-minute recording: read in the worker while the page stays
// responsive. Measured, not asserted.
{
  const program = fixture('long.mzt', mzt(1, 'LONG' + '\r'.repeat(13), 0x1200, 0x1200,
    Buffer.from(Array.from({ length: 42000 }, (_, i) => (i * 7919) % 251))));
  run(['convert', '--to', 'wav', '-o', 'long.wav', 'long.mzt'], fixtures);
  if (page !== null) await page.close();
  page = await context.newPage();
  await page.goto(pageUrl);
  await page.waitForSelector('body[data-converter="ready"]');
  const started = Date.now();
  await page.setInputFiles('#files', [path.join(fixtures, 'long.wav')]);
  const probe = Date.now();
  await page.evaluate(() => 1);
  const answer = Date.now() - probe;
  await page.waitForSelector('body[data-ready="1"]', { timeout: 600000 });
  const seconds = (fs.statSync(path.join(fixtures, 'long.wav')).size - 44) / 44100;
  console.log(`a recording of ${(seconds / 60).toFixed(1)} minutes read in the page in ${Date.now() - started} ms; ` +
              `the page answered within ${answer} ms meanwhile`);
  const longRows = (await rows()).filter((r) => r.file === 'long.wav');
  check(longRows.length === 1 && longRows[0].size === hex(42000, 4), 'the long recording gives its program');
}

// 5c. One drop gives one entry; every record as one zip, entry by entry the
// bytes of mcconv convert, the same zip every time; the start of the data.
await open([]);
const transfer = await page.evaluateHandle((data) => {
  const items = new DataTransfer();
  items.items.add(new File([new Uint8Array(data)], 'dropped.obj'));
  return items;
}, [...fs.readFileSync(hello)]);
await page.dispatchEvent('#drop', 'drop', { dataTransfer: transfer });
await page.waitForSelector('body[data-ready="1"]');
check((await rows()).filter((r) => r.file === 'dropped.obj').length === 1, 'a file dropped on the drop box appears once');
await open(good);
await page.selectOption('#target', 'mzt');
const zips = [];
for (let i = 0; i < 2; i++) zips.push(fs.readFileSync(await (await clickForDownload(() => page.click('#all'))).path()));
check(zips[0].equals(zips[1]), 'the same zip twice');
{
  const entries = new Map();
  for (let at = 0; zips[0].readUInt32LE(at) === 0x04034b50;) {
    const size = zips[0].readUInt32LE(at + 18), nameLength = zips[0].readUInt16LE(at + 26);
    const name = zips[0].subarray(at + 30, at + 30 + nameLength).toString();
    entries.set(name, zips[0].subarray(at + 30 + nameLength, at + 30 + nameLength + size));
    at += 30 + nameLength + size;
  }
  let expectedCount = 0;
  const named = new Map();
  for (const row of (await rows()).filter((r) => r.downloadable)) {
    const several = (await rows()).filter((r) => r.file === row.file).length > 1;
    if (!named.has(row.file)) named.set(row.file, cliNames(path.join(fixtures, row.file), 'mzt', several));
    const name = named.get(row.file).shift();
    const expected = run(['convert', '--to', 'mzt', '--record', String(row.record), '-o', '-', row.file], fixtures).out;
    check(entries.has(name) && entries.get(name).equals(expected), `the zip's ${name}: the bytes of mcconv convert`);
    expectedCount++;
  }
  check(entries.size === expectedCount, `the zip holds ${entries.size} files for ${expectedCount} records`);
}
{
  const cell = await page.$eval('#records tbody tr[data-file="hello.obj"] td.data pre', (pre) => pre.textContent);
  const data = fs.readFileSync(hello).subarray(18);
  const expected = '1200 ' + [...data.subarray(0, 16)].map((b) => ' ' + hex(b, 2)).join('');
  check(cell.startsWith(expected), `the start of the data block with its address: "${cell}"`);
}

// 5a. The WAV download at the rate chosen.
{
  await open([hello]);
  await page.selectOption('#machine', 'mz700');
  await chooseSpeed('');
  await page.selectOption('#target', 'wav');
  await page.selectOption('#rate', '22050');
  const wav = await download('hello.obj', 1);
  check(wav.bytes.equals(run(['convert', '--to', 'wav', '--rate', '22050', '-o', '-', 'hello.obj'], fixtures).out),
        'the WAV download at 22,050 Hz, as mcconv convert --rate 22050 makes it');
  await page.selectOption('#rate', '0');
}

// 5b. Looking inside: the disassembly, the hex dump and the search, as
// mcconv list gives them; a typed BASIC listing made into a program; an
// Intel HEX file dropped like any other.
{
  const ihex = fixture('code.hex', run(['convert', '--to', 'hex', '-o', '-', hello], fixtures).out);
  await open([hello, ihex]);
  const inside = async (file) => (await rowElement(file, 1)).$('details.inside');
  // The view is made as its fold opens, on the toggle event that follows the click.
  const textOf = async (file) =>
    (await page.waitForSelector(`#records tbody tr[data-file="${file}"] details.inside pre.inside-text`)).textContent();
  await (await (await inside('hello.obj')).$('summary')).click();
  const listed = run(['list', hello], fixtures).out.toString();
  check(await textOf('hello.obj') === listed.trimEnd(), 'Look inside shows what mcconv list prints');
  await (await (await inside('hello.obj')).$('input.inside-hex')).check();
  check(await textOf('hello.obj') === run(['list', '--hex', hello], fixtures).out.toString().trimEnd(),
        'the hex dump, as mcconv list --hex prints it');
  await (await (await inside('hello.obj')).$('input.inside-hex')).uncheck();
  await (await (await inside('hello.obj')).$('input.inside-search')).fill('JP');
  // Each match with the two lines either side of it, '…' where lines are left out.
  const lines = listed.trimEnd().split('\n');
  const near = lines.map((_, i) => lines.slice(Math.max(0, i - 2), i + 3).some((line) => line.toLowerCase().includes('jp')));
  const expectedSearch = lines.map((line, i) => (near[i] ? line : i > 0 && near[i - 1] ? '…' : null))
    .filter((line, i) => line !== null && !(line === '…' && !near.slice(i).includes(true))).join('\n');
  const marked = await page.$$eval('#records tbody tr[data-file="hello.obj"] pre.inside-text mark', (m) => m.map((x) => x.textContent));
  const found = lines.filter((line) => line.toLowerCase().includes('jp'));
  check(await textOf('hello.obj') === expectedSearch && marked.join('\n') === found.join('\n') && found.length > 0,
        `the search shows each match, marked, with its neighbours: "${await textOf('hello.obj')}"`);
  const address = await (await inside('hello.obj')).$('input.inside-address');
  await address.fill('1205');
  await address.dispatchEvent('change');
  const went = await (await (await inside('hello.obj')).$('.inside-count')).textContent();
  const at = lines.findIndex((line) => line.startsWith('1205'));
  check(at > 0 && went === `line ${at + 1}: ${lines[at]}`, 'go to address finds the line at 1205: ' + went);
  const text = await clickForDownload(async () => (await (await inside('hello.obj')).$('button.inside-save')).click());
  check(text.suggestedFilename() === 'hello.txt' && fs.readFileSync(await text.path()).toString() === listed,
        'Download as text saves the listing: ' + text.suggestedFilename());
  const fromHex = await download('code.hex', 1);
  check(fromHex.bytes.equals(run(['convert', '--to', 'mzt', '-o', '-', ihex], fixtures).out),
        'an Intel HEX file converts as mcconv converts it');

  const typed = '10 REM \u00a3 A GAME\n20 FOR I=1 TO 10:PRINT "Hi ";I:NEXT I\n30 GOTO 10\n';
  const bas = fixture('GAME.bas', typed);
  await page.click('#basic summary');
  await page.fill('#basic-text', typed);
  await page.selectOption('#basic-machine', 'mz700');
  await page.fill('#basic-name', 'GAME');
  await page.click('#basic-make');
  await page.waitForSelector('#records tbody tr[data-file="GAME.mzt"]');
  const made = await download('GAME.mzt', 1);
  check(made.bytes.equals(run(['convert', '--from', 'basic', '--machine', 'mz700', '-o', '-', '--to', 'mzt', bas],
                              fixtures).out), 'a typed BASIC listing makes the program mcconv makes of it');
  await (await (await inside('GAME.mzt')).$('summary')).click();
  check(await textOf('GAME.mzt') === typed.trimEnd(), 'the program made lists as it was typed');
  await page.fill('#basic-text', '10 PRINT\n5 END\n');
  await page.click('#basic-make');
  check((await page.textContent('#basic-error')).includes('line 2: line 5 after line 10'),
        'a listing out of order is refused with its line');
  const selected = await page.$eval('#basic-text', (box) => box.value.slice(box.selectionStart, box.selectionEnd));
  check(selected === '5 END' && await page.$eval('#basic-text', (box) => box.getAttribute('aria-invalid')) === 'true',
        'the line refused is selected in the box: ' + selected);
  check(await page.$eval('#basic-text', (box) => /mono/.test(getComputedStyle(box).fontFamily)), 'the BASIC box is monospace');
  await page.selectOption('#basic-machine', 'mz80k');
  await page.fill('#basic-text', typed);
  await page.click('#basic-make');
  check((await page.textContent('#basic-error')).includes('is not a character of the machine'),
        "the MZ-80K's BASIC has no pound sign");
  // A refused character: the message is mcconv's, and names the byte to
  // write where the character tells it; written so, the listing is taken.
  // [machine, the line typed, what the message says to write, the line written so]
  for (const [machine, typed, told, written] of [
    ['mz80k', '10 PRINT "\u00a3"', "as {FB}", ''], ['mz700', '10 PRINT "A\ue0c5"', 'write it as {C5}', '10 PRINT "A{C5}"'],
    ['mz700', '10 PRINT \u201cHI\u201d', 'write " in its place', '10 PRINT "HI"'], ['mz80a', '10 PRINT "~"', 'as {XX}', '']]) {
    const bas = fixture('refused.bas', typed + '\n');
    const cli = run(['convert', '--from', 'basic', '--machine', machine, '--to', 'mzt', '-o', '-', 'refused.bas'], fixtures);
    await page.selectOption('#basic-machine', machine);
    await page.fill('#basic-text', typed + '\n');
    await page.click('#basic-make');
    const message = await page.textContent('#basic-error');
    check(cli.status === 1 && cli.err === `mcconv: ${path.basename(bas)}: ${message}\n` && message.includes(told),
          `${machine}, ${typed} refused: "${message}", as mcconv says it (${cli.err.trim()})`);
    if (written === '') continue;
    await page.fill('#basic-name', 'WRITTEN');
    await page.fill('#basic-text', written + '\n');
    await page.click('#basic-make');
    await page.waitForSelector('#records tbody tr[data-file="WRITTEN.mzt"]');
    const made = await download('WRITTEN.mzt', 1);
    check(await page.textContent('#basic-error') === '' &&
          made.bytes.equals(run(['convert', '--from', 'basic', '--machine', machine, '--name', 'WRITTEN', '--to', 'mzt', '-o', '-',
                                 fixture('written.bas', written + '\n')], fixtures).out),
          `written as the message says (${written}), the listing is taken as mcconv takes it`);
    await (await (await rowElement('WRITTEN.mzt', 1)).$('button.remove')).click();
  }
}

// 6. The keyboard and a phone's width.
await open([]);
check(await page.isVisible('#empty'), 'with no file, the page says what to give it');
await page.keyboard.press('Tab');
check(await page.evaluate(() => document.activeElement.id) === 'files', 'the first Tab reaches the file picker');

// 6b. The page as served from a web site (a small server here, on the
// loopback address), in each state a user meets, at 360, 768, 1024 and 1440
// pixels, light and dark: nothing axe-core finds, no console error, no
// request that fails, nothing wider than the window. The README's
// screenshots are taken here.
const axe = fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), 'node_modules', 'axe-core',
                                      'axe.min.js'), 'utf8');
const shots = path.join(path.dirname(screenshot), 'screenshots');
fs.mkdirSync(shots, { recursive: true });
const served = [];  // each request: its path and status
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/$/, '/index.html');
  const file = path.join(path.resolve(pageDir), path.normalize(name));
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
                  '.webmanifest': 'application/manifest+json' };
  const found = file.startsWith(path.resolve(pageDir)) && fs.existsSync(file) && fs.statSync(file).isFile();
  served.push({ name, status: found ? 200 : 404 });
  response.writeHead(found ? 200 : 404, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  response.end(found ? fs.readFileSync(file) : 'not found');
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const site = `http://127.0.0.1:${server.address().port}/`;

// Each state the page can be in, reached one after another in one tab.
const clean = run(['convert', '--to', 'wav', '-o', '-', 'hello.obj'], fixtures).out;
const damagedWav = path.join(fixtures, 'dam.wav');
const states = [
  ['files added', async () => {
    await page.setInputFiles('#files', real.length > 0 ? real.slice(0, 3) : good);
    await page.waitForSelector('#records tbody tr[data-card]');
  }],
  ['an edit error', async () => {
    const tr = await page.$('#records tbody tr[data-card]');
    await (await tr.$('details.edit summary')).click();
    await (await tr.$('input.load')).fill('12000 is too big for an address');
    await (await tr.$('input.load')).dispatchEvent('change');
  }],
  ['Look inside', async () => {
    await (await page.$('#records tbody tr[data-card] details.inside summary')).click();
    await page.waitForSelector('#records tbody tr[data-card] pre.inside-text');
  }],
  ['typed BASIC, refused', async () => {
    await page.click('#basic summary');
    await page.fill('#basic-text', '10 PRINT "HELLO"\n5 GOTO 10\n');
    await page.click('#basic-make');
  }],
  ['a recording read, its report and picture', async () => {
    await page.setInputFiles('#files', [damagedWav]);
    await page.waitForSelector('tr.picture svg');
    await page.click('#records tbody tr[data-file="dam.wav"] details.report summary');
  }],
  ['playing', async () => {
    await (await page.$('#records tbody tr[data-card] button.play:not([disabled])')).click();
    await page.waitForSelector('#player:not([hidden])');
  }],
  ['turbo 2x chosen while playing', async () => {
    await page.selectOption('#speed', 'turbo2');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Still playing'));
  }],
  ['after Clear', async () => {
    await page.click('#clear');
  }],
];

async function checkState(what) {
  const outside = await page.evaluate(() => {
    const out = [];
    for (const el of document.querySelectorAll('button, input, select, textarea, summary, label, td, pre, p, .error, figure')) {
      const r = el.getBoundingClientRect();
      if (r.width > 0 && r.height > 0 && (r.right > window.innerWidth + 1 || r.left < -1)) {
        out.push(`${el.tagName.toLowerCase()}.${el.className} (${Math.round(r.left)} to ${Math.round(r.right)})`);
      }
    }
    return { wider: document.documentElement.scrollWidth - window.innerWidth, out };
  });
  check(outside.wider <= 1 && outside.out.length === 0,
        `${what}: nothing outside the window (${outside.wider} px wider; ${outside.out.slice(0, 3).join(', ')})`);
  if (!(await page.evaluate(() => window.axe !== undefined))) await page.addScriptTag({ content: axe });
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => v.id + ' (' + v.nodes.length + ': ' + v.nodes[0].target.join(' ') + ')'));
  check(violations.length === 0, `${what}: axe-core finds ${violations.join(', ')}`);
}

// The contrast of two CSS colours, as WCAG counts it.
const contrastOf = (a, b) => page.evaluate(([a, b]) => {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map(Number).map((v) => v / 255)
      .map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}, [a, b]);

for (const scheme of ['light', 'dark']) {
  for (const width of [360, 768, 1024, 1440]) {
    if (page !== null) await page.close();
    page = await context.newPage();
    watch(page);
    page.on('response', (response) => check(response.status() < 400, `${response.url()}: status ${response.status()}`));
    await page.emulateMedia({ colorScheme: scheme });
    await page.setViewportSize({ width, height: 900 });
    await page.goto(site);
    await page.waitForSelector('body[data-converter="ready"]');
    for (const [state, reach] of states) {
      await reach();
      await checkState(`${scheme} at ${width} px, ${state}`);
      if (state === 'playing') {
        const colours = await page.$eval('#player', (p) => [getComputedStyle(p).color, getComputedStyle(p).backgroundColor]);
        const ratio = await contrastOf(...colours);
        check(ratio >= 4.5, `${scheme} at ${width} px: the player bar's text is readable (${ratio.toFixed(2)}:1)`);
      }
      if (state === 'files added') {
        // The focus ring is seen (3:1 against the page), in both schemes.
        const ring = await page.evaluate(() => [getComputedStyle(document.documentElement).getPropertyValue('--focus').trim(),
                                                getComputedStyle(document.documentElement).backgroundColor]);
        const ratio = await contrastOf(await page.evaluate((c) => { const d = document.createElement('i'); d.style.color = c;
          document.body.append(d); const v = getComputedStyle(d).color; d.remove(); return v; }, ring[0]), ring[1]);
        check(ratio >= 3, `${scheme}: the focus ring stands out (${ratio.toFixed(2)}:1)`);
        check((await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme)).includes(scheme),
              `${scheme}: the controls, progress bars and scroll bars follow the scheme`);
        if (width === 360) {
          // On a phone the first screen shows the files, not the introduction.
          // A phone's screen is about 740 pixels high.
          const top = await page.$eval('#records tbody tr[data-card]', (tr) => tr.getBoundingClientRect().top);
          check(top < 500, `${scheme} at 360 px: the first card is on the first screen (at ${Math.round(top)} px)`);
        }
      }
      // The README's pictures: each width with a card's folds open, an edit
      // refused and a BASIC listing refused; a phone's and a desktop's with a
      // recording read.
      if (state === 'typed BASIC, refused') {
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.screenshot({ path: path.join(shots, `page-${width}-${scheme}.jpg`), type: 'jpeg', quality: 70 });
      }
      if (state === 'a recording read, its report and picture' && (width === 360 || width === 1440)) {
        await page.$eval('#records tbody tr[data-file="dam.wav"]', (tr) => tr.scrollIntoView());
        await page.screenshot({ path: path.join(shots, `page-${width}-${scheme}-recording.jpg`), type: 'jpeg', quality: 70 });
      }
      if (state === 'after Clear') {
        check(await page.$eval('#player', (p) => p.hidden), `${scheme} at ${width} px: Clear while playing stops the sound`);
      }
    }
    await chooseSpeed('');  // the next tab starts as the first did
  }
}
check(!served.some((r) => r.status === 404), 'no request the folder cannot answer: ' +
      served.filter((r) => r.status === 404).map((r) => r.name).join(', '));

// 6c. Cards are the user's: two files of one name keep their own edits; a
// card moves and goes, and the tape image follows; the same file twice is
// said, not added.
{
  const other = bytes('_SOS 01 1200 1234\n', Buffer.from([0xc9, 0x00, 0x00]));
  const twinDir = fs.mkdtempSync(path.join(fixtures, 'twin-'));
  fs.writeFileSync(path.join(twinDir, 'hello.obj'), other);
  await open([hello]);
  await page.setInputFiles('#files', [path.join(twinDir, 'hello.obj')]);
  await page.waitForSelector('body[data-ready="2"]');
  const keys = await page.$$eval('#records tbody tr[data-card]', (trs) => trs.map((tr) => tr.dataset.card));
  const byKey = (key) => page.$(`#records tbody tr[data-card="${key}"]`);
  const second = await byKey(keys[1]);
  await (await second.$('details.edit summary')).click();
  await (await second.$('input.load')).fill('3000');
  await (await second.$('input.load')).dispatchEvent('change');
  const dtadr = async (key) => (await byKey(key)).$eval('td.dtadr', (td) => td.textContent);
  check(await dtadr(keys[0]) === '1200' && await dtadr(keys[1]) === '3000',
        `two cards of one name keep their own edits (${await dtadr(keys[0])}, ${await dtadr(keys[1])})`);
  const saved = [];
  for (const key of keys) {
    saved.push(fs.readFileSync(await (await clickForDownload(async () => (await (await byKey(key)).$('button.download')).click())).path()));
  }
  check(saved[0].equals(run(['convert', '--to', 'mzt', '-o', '-', 'hello.obj'], fixtures).out) &&
        saved[1].equals(run(['convert', '--to', 'mzt', '--load', '3000', '-o', '-', 'hello.obj'], twinDir).out),
        'and each downloads its own');
  // Typed twice under one name: renaming the second leaves the first alone.
  await page.click('#basic summary');
  await page.fill('#basic-name', 'TWICE');
  await page.fill('#basic-text', '10 PRINT 1\n');
  await page.click('#basic-make');
  await page.fill('#basic-text', '10 PRINT 2\n');
  await page.click('#basic-make');
  const typed = await page.$$eval('#records tbody tr[data-file="TWICE.mzt"]', (trs) => trs.map((tr) => tr.dataset.card));
  const last = await byKey(typed[1]);
  await (await last.$('details.edit summary')).click();
  await (await last.$('input.name')).fill('RENAMED');
  await (await last.$('input.name')).dispatchEvent('change');
  const names = [];
  for (const key of typed) names.push(await (await byKey(key)).$eval('td.name', (td) => td.firstChild.textContent));
  check(names.join(',') === '"TWICE","RENAMED"', 'renaming the second typed program leaves the first: ' + names.join(','));
  // The same file again: said, and no second card.
  const before = (await rows()).length;
  await page.setInputFiles('#files', [hello]);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('here already'));
  check((await rows()).length === before, 'the same file twice gives no second card');
}
{
  await open([hello, tape, game]);
  await page.selectOption('#target', 'mzt');
  check(await page.textContent('#records tbody tr[data-card] button.download') === 'Download .mzt',
        'Download says what it gives');
  // game.p6 up one place (before tape.mzt's last record), then tape.mzt's first record removed.
  await (await (await rowElement('game.p6', 1)).$('button.up')).click();
  await (await (await rowElement('tape.mzt', 1)).$('button.remove')).click();
  const order = (await rows()).map((r) => r.file + ':' + r.record).join(' ');
  check(order === 'hello.obj:1 tape.mzt:2 game.p6:1 tape.mzt:3', 'cards moved and removed: ' + order);
  const image = fs.readFileSync(await (await clickForDownload(() => page.click('#image'))).path());
  const parts = [['hello.obj', 1], ['tape.mzt', 2], ['game.p6', 1], ['tape.mzt', 3]]
    .map(([file, record]) => run(['convert', '--to', 'mzt', '--record', String(record), '-o', '-', file], fixtures).out);
  check(image.equals(Buffer.concat(parts)), 'the tape image follows the cards\' order');
}

// 6d. The keyboard follows the eye: in a card, the controls in reading
// order; the file picker's focus ring is drawn round "Choose files…".
{
  await open([hello]);
  const order = await page.$eval('#records tbody tr[data-card]', (tr) => {
    const seen = [...tr.querySelectorAll('button, summary, input')].filter((n) => n.getBoundingClientRect().width > 0)
      .map((n) => n.getBoundingClientRect());
    return seen.every((r, i) => i === 0 || r.top > seen[i - 1].top + 2 || (Math.abs(r.top - seen[i - 1].top) <= 2 && r.left > seen[i - 1].left));
  });
  check(order, 'Tab goes through a card in reading order');
  await page.click('h1');
  await page.keyboard.press('Tab');
  const rings = await page.evaluate(() => [getComputedStyle(document.querySelector('label.button')).outlineStyle,
                                           getComputedStyle(document.getElementById('drop')).outlineStyle]);
  check(rings[0] !== 'none' && rings[1] === 'none', 'the file picker\'s focus ring is round its own label: ' + rings.join(', '));
}

// 6e. A recording: the damaged program shows the header read, as its
// salvaged bytes hold it; the picture keeps its colours; a stereo
// recording names the channel read, as the command line does.
{
  await open([path.join(fixtures, 'dam.wav')]);
  await page.waitForSelector('tr.picture svg');
  const card = (await rows())[0];
  const salvaged = fs.readFileSync(await (await clickForDownload(async () =>
    (await (await rowElement('dam.wav', 1)).$('button.salvage')).click())).path());
  check(card.name === '"hello"' && card.dtadr === hex(salvaged.readUInt16LE(20), 4) &&
        card.exadr === hex(salvaged.readUInt16LE(22), 4) && card.size === hex(salvaged.readUInt16LE(18), 4),
        `a damaged program's card shows its header (${card.name} ${card.dtadr} ${card.exadr} ${card.size})`);
  check(!(await page.textContent('#records tbody')).includes('convert it, then edit the file') ||
        (await page.$$eval('#records tbody td.change', (tds) => tds.every((td) => td.textContent === ''))),
        'no card repeats how to edit a recording\'s program');
  const look = await page.$eval('tr.picture svg line.doubt', (line) => getComputedStyle(line).stroke);
  const axis = await page.$eval('tr.picture svg text.axis', (text) => getComputedStyle(text).textAnchor);
  check(look === 'rgb(198, 40, 40)' && axis === 'end', `the picture keeps its look: doubtful lines ${look}, axis ${axis}`);
  const place = await page.$eval('#records tbody tr[data-file="dam.wav"] details.report a', (link) => {
    const target = document.querySelector(link.getAttribute('href'));
    return target !== null && target.closest('tr.picture svg') !== null && target.querySelector('title').textContent;
  });
  check(place === 'program 1 hello', 'the report links to its program\'s place in the strip: ' + place);
  await page.click('tr.picture button.enlarge');
  const wide = await page.$eval('tr.picture svg', (svg) => svg.getBoundingClientRect().width);
  check(wide >= 1400, `the picture enlarged: ${Math.round(wide)} px wide, in its own scrolling strip`);
  const stereo = fixture('stereo.wav', (() => {
    const mono = samplesOf(clean), wav = Buffer.alloc(44 + 2 * mono.length);
    clean.copy(wav, 0, 0, 44);
    wav.writeUInt32LE(36 + 2 * mono.length, 4);
    wav.writeUInt16LE(2, 22);
    wav.writeUInt32LE(2 * 44100, 28);
    wav.writeUInt16LE(2, 32);
    wav.writeUInt32LE(2 * mono.length, 40);
    for (let i = 0; i < mono.length; i++) wav[44 + 2 * i] = wav[45 + 2 * i] = mono[i];
    return wav;
  })());
  const said = run(['info', 'stereo.wav'], fixtures).out.toString().match(/channel \d+ of \d+/);
  await open([stereo]);
  const notes = (await rows())[0].notes;
  check(said !== null && notes.includes(said[0]), `a stereo recording: the page names the channel as mcconv info does (${said}; ${notes})`);
}

// 6f. Offline: served once from a web site, the page installs its service
// worker; with the network gone it opens again and converts.
{
  if (page !== null) await page.close();
  page = await context.newPage();
  watch(page);
  await page.goto(site);
  await page.waitForSelector('body[data-converter="ready"]');
  const installed = await Promise.race([page.evaluate(() => navigator.serviceWorker.ready.then(() => true)),
                                        page.waitForTimeout(20000).then(() => false)]);
  check(installed && await page.evaluate(() => !!document.querySelector('link[rel="manifest"]')),
        'the page installs its service worker and offers its manifest');
  await context.setOffline(true);
  await page.reload();
  await page.waitForSelector('body[data-converter="ready"]');
  await page.setInputFiles('#files', [hello]);
  await page.waitForSelector('body[data-ready="1"]');
  const offline = await download('hello.obj', 1);
  check(offline.bytes.equals(run(['convert', '--to', 'mzt', '-o', '-', 'hello.obj'], fixtures).out),
        'offline, the page opens again and converts as mcconv does');
  await context.setOffline(false);
}

// The folder stays small: at most 250 KB.
const folderBytes = fs.readdirSync(pageDir).reduce((n, f) => n + fs.statSync(path.join(pageDir, f)).size, 0);
check(folderBytes <= 250 * 1024, `the page's folder holds ${folderBytes} bytes, at most 250 KB`);
console.log(`the page's folder: ${folderBytes} bytes`);

// 7. Nothing outside the page's folder was asked for.
const folder = 'file://' + path.resolve(pageDir) + '/';
const outside = requests.filter((url) => !url.startsWith(folder) && !url.startsWith(site) && !url.startsWith('blob:') && !url.startsWith('data:'));
check(outside.length === 0, 'requests outside the page folder: ' + outside.join(', '));

server.close();
await browser.close();
fs.rmSync(fixtures, { recursive: true, force: true });
console.log(`table filled for the ${real.length} real files in ${filled} ms from opening the page`);
console.log(`${records} records, ${requests.length} requests, all inside ${folder}`);
if (failures > 0) {
  console.error(failures + ' check(s) failed');
  process.exit(1);
}
console.log('all checks passed');
