// A caller in a real browser: the page of docs/examples/web in headless
// Chromium, served by its serve.sh through websockify in front of the door on
// a demo's node 1. Every screen of a visit must stand in the browser's
// terminal where it stands on the door's local screen (pawnshop-admin watch
// in a tmux pane), the tip's banner in its UTF-8 shades; a deposit is typed
// with a Backspace, and the page's own line after the door has gone lands
// below the door's last screen. Closing the tab hangs up.
//   node BrowserVisit.mjs DOOR ADMIN PAGE_DIR
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const [door, admin, pageDir] = process.argv.slice(2);
const { chromium } = createRequire(path.join(pageDir, 'package.json'))('playwright-core');
const callerRows = 24;  // row 25 is the sysop's status line
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pawnshop-browser-'));
const tmuxSocket = `pawnshop-browser-${process.pid}`;
const cleanups = [];

function sleep(ms) { return new Promise((done) => setTimeout(done, ms)); }

async function until(what, test, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await test();
    if (got) return got;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function tmux(...args) {
  return execFileSync('tmux', ['-L', tmuxSocket, '-f', '/dev/null', ...args],
                      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function executableOnPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir, name);
    try { fs.accessSync(file, fs.constants.X_OK); return file; } catch { /* next */ }
  }
  throw new Error(`${name} is not on PATH`);
}

// serve.sh on a listening socket of the system's choosing, handed over on
// its standard input; the port comes back on the first line.
async function serve() {
  const bind = 'import os,socket,sys\n' +
    's=socket.socket(); s.bind(("127.0.0.1",0)); s.listen(8)\n' +
    'print(s.getsockname()[1], flush=True); os.dup2(s.fileno(),0); s.close()\n' +
    'os.execv(sys.argv[1], sys.argv[1:])\n';
  const server = spawn('python3', ['-c', bind, path.join(pageDir, 'serve.sh'), '-', `${work}/demo/door`, '1'],
                       { env: { ...process.env, PAWNSHOP_DOOR: door }, stdio: ['ignore', 'pipe', 'pipe'],
                         detached: true });
  cleanups.push(() => { try { process.kill(-server.pid, 'SIGTERM'); } catch { /* gone */ } });
  let log = '';
  server.stderr.on('data', (d) => { log += d; });
  const port = await new Promise((resolve, reject) => {
    server.stdout.once('data', (d) => resolve(Number(String(d).split('\n')[0])));
    server.once('exit', (code) => reject(new Error(`serve.sh ended (${code}): ${log}`)));
  });
  server.stdout.resume();
  return port;
}

async function browserRows(page) {
  return page.evaluate((rows) => {
    const buffer = window.pawnshopTerminal.buffer.active;
    const lines = [];
    for (let i = 0; i < rows; i++) lines.push(buffer.getLine(buffer.viewportY + i).translateToString(true).trimEnd());
    return lines;
  }, 25);
}

function localRows() {
  const lines = tmux('capture-pane', '-p', '-t', 'sysop').split('\n');
  return lines.slice(0, callerRows).map((l) => l.trimEnd());
}

function numbered(lines) { return lines.map((l, i) => `${i + 1}|${l}`).join('\n'); }

function bankGold() {
  const shown = execFileSync(admin, ['player', 'show', `${work}/demo/game/PLAYER.DAT`, '1'], { encoding: 'utf8' });
  return Number(/GoldInBank\s+(\d+)/.exec(shown)[1]);
}

// Keys as the caller presses them in the page; then the text (or the end of a
// row) that shows the next screen is there.
const steps = [
  [[], 'Press any key to continue'],
  [['Space'], 'eturn to VARN'],
  [['l'], 'Here is my current inventory.'],
  [['Space'], 'eturn to VARN'],
  [['v'], 'Player Statistics for'],
  [['Space'], 'eturn to VARN'],
  [['g'], "Tam's Bank"],
  [['d'], 'How much to deposit?'],
  [['1', '5'], /^15$/],
  [['Backspace'], /^1$/],
  [['0'], /^10$/],
  [['Enter'], 'Gold in Bank:'],
  [['r'], 'eturn to VARN'],
  [['t'], 'Press any key to continue'],
  [['Space'], 'Thanks I will try it out.'],
  [['Space'], 'eturn to VARN'],
  [['r'], 'Pausing for five seconds'],
];

async function visit() {
  execFileSync(admin, ['demo', `${work}/demo`, '--fossil'], { stdio: 'ignore' });
  const bankBefore = bankGold();
  const port = await serve();
  const context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: process.env.PAWNSHOP_CHROMIUM || executableOnPath('chromium'),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  cleanups.push(() => context.close());
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  await until('the terminal', () => page.evaluate(() => Boolean(window.pawnshopTerminal)));

  let watching = false;
  let sawShades = false;
  for (const [keys, shows] of steps) {
    for (const key of keys) {
      await page.keyboard.press(key);
      await sleep(100);
    }
    let rows = [];
    await until(`"${shows}" after ${keys.join(' ')}`, async () => {
      rows = await browserRows(page);
      return rows.some((l) => (shows instanceof RegExp ? shows.test(l) : l.includes(shows)));
    }).catch((e) => { throw new Error(`${e.message}\n${numbered(rows)}`); });
    if (!watching) {
      tmux('new-session', '-d', '-s', 'sysop', '-x', '80', '-y', '26', admin, 'watch', `${work}/demo/door`, '1');
      cleanups.push(() => { try { tmux('kill-server'); } catch { /* gone */ } });
      watching = true;
    }
    let caller = [];
    let local = [];
    const end = Date.now() + 20000;
    do {
      await sleep(50);
      caller = (await browserRows(page)).slice(0, callerRows);
      local = localRows();
    } while (numbered(caller) !== numbered(local) && Date.now() < end);
    assert.equal(numbered(caller), numbered(local), `after ${keys.join(' ')}, waiting for ${shows}`);
    assert.ok(!caller.join('').includes('\ufffd'), `a replacement character\n${numbered(caller)}`);
    sawShades ||= caller.some((l) => l.includes('░▒▓██'));
  }
  assert.ok(sawShades, "the tip's banner was not drawn in its four shades");

  // The door leaves; the page then writes its own line where the cursor is,
  // which must be below the door's last screen, not over it.
  const last = await until('the connection closed', async () => {
    const r = await browserRows(page);
    return r.some((l) => l.includes('[Connection closed]')) && r;
  }, 40000);
  const closedAt = last.findIndex((l) => l.includes('[Connection closed]'));
  const doorRows = last.map((l, i) => (i !== closedAt && l ? i : -1)).filter((i) => i >= 0);
  assert.equal(last[closedAt], '[Connection closed]', `not on a line of its own\n${numbered(last)}`);
  assert.ok(closedAt > Math.max(...doorRows), `over the door's last screen\n${numbered(last)}`);
  assert.ok(last.some((l) => l.includes('Pausing for five seconds')), `the credits are gone\n${numbered(last)}`);

  assert.equal(bankGold(), bankBefore + 10, 'the deposit typed as 15, Backspace, 0');

  // A caller who closes the tab has hung up: the door ends and frees the node.
  execFileSync(admin, ['register', 'forget', `${work}/demo/door`, 'Goldwin the Rich'], { stdio: 'ignore' });
  const again = await context.newPage();
  await again.goto(`http://127.0.0.1:${port}/`);
  await until('the intro', async () => (await browserRows(again)).some((l) => l.includes('Press any key')));
  await again.close();
  const errors = `${work}/demo/door/BRIMOX.ERR`;
  await until('the hang-up logged', () => fs.existsSync(errors) && /Carrier Lost/.test(fs.readFileSync(errors, 'latin1')));
  await until('node 1 free', () => /no node is running/.test(execFileSync(admin, ['nodes', `${work}/demo/door`],
                                                                       { encoding: 'utf8' })));
}

try {
  await visit();
  console.log('browser visit: passed');
} finally {
  for (const cleanup of cleanups.reverse()) {
    try { await cleanup(); } catch { /* best effort */ }
  }
  fs.rmSync(work, { recursive: true, force: true });
}
