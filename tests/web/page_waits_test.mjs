// cmake/page_waits.cjs on a small program compiled here as the page is: the functions that can
// be on the stack in a wait are named, through direct calls, calls that can throw, virtual
// calls, std::function and plain function pointers; a call through another slot of the same
// vtable, a virtual call on another class and a function that never waits are not.

import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const tool = path.join(here, '..', '..', 'cmake', 'page_waits.cjs');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-page-waits-'));
let failures = 0;
const check = (ok, what) => {
  if (!ok) {
    failures += 1;
    console.error(`FAILED: ${what}`);
  }
};

try {
  const ir = path.join(scratch, 'fixture.ll');
  execFileSync('em++', ['-O1', '-fexceptions', '-fno-rtti', '-std=c++20', '-S', '-emit-llvm',
                        path.join(here, 'page_waits_fixture.cpp'), '-o', ir], { stdio: 'inherit' });
  const out = path.join(scratch, 'waits.json');
  execFileSync('node', [tool, ir, out, 'pageSleep'], { stdio: 'inherit' });
  const named = JSON.parse(fs.readFileSync(out, 'utf8'));
  const defined = [...fs.readFileSync(path.join(here, 'page_waits_fixture.cpp'), 'utf8')
    .matchAll(/\b((?:waits|never)_\w+)\(/g)].map((m) => m[1]);
  for (const name of new Set(defined)) {
    check(named.includes(name) === name.startsWith('waits_'),
          `${name} ${name.startsWith('waits_') ? 'is missing from' : 'is in'} ${named.join(', ')}`);
  }
  check(named.includes('Browser::idle()') && !named.includes('Browser::draw()'),
        `the waiting override alone is named: ${named.join(', ')}`);

  // A wait nobody calls is a mistake in the build, not an empty list.
  const missing = spawnSync('node', [tool, ir, out, 'pageSleep', 'noSuchWait'], { encoding: 'utf8' });
  check(missing.status === 1 && /nothing .* calls noSuchWait/.test(missing.stderr),
        `a wait nobody calls fails the build: ${missing.status} ${missing.stderr}`);
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
if (failures) process.exit(1);
console.log('page_waits: every waiting function named, no other');
