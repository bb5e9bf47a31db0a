// Names the functions of the page that can be on the stack while it waits, for Asyncify's list of
// the functions it instruments (-sASYNCIFY_ONLY): only those can leave for the browser and come
// back; every other function is left as it is, smaller and faster.
//
//   node page_waits.cjs PROGRAM OUT.json IMPORT...   (PAGE_WAITS_WHY=1 tells why each is named)
//
// PROGRAM is the whole page as one program: the linker's optimised module of a link with
// -Wl,--save-temps (.bc), or LLVM's text of it (.ll). Each IMPORT is a function the page imports
// that waits. A function can wait when it calls one that can, names one (a function handed on is
// taken to be called), or calls through a pointer that may point to one:
// - a virtual call (a pointer read from a slot of the object's vtable) reaches the functions that
//   some vtable holds in that slot, with the same WebAssembly signature;
// - any other call through a pointer reaches every function whose address is taken or that a
//   vtable holds, with the same signature, and when its first argument points to a class, only
//   those whose own first argument points to a class containing it (a class contains its bases).
// The C library's and the C++ runtime's own calls through pointers (printf's output, a type's
// search for a base, an exception's destructor, an error category's message) never come back
// into the page, so they are not followed. The list is in the linker's demangled names; a name
// the optimiser gave a suffix (".llvm.merged") ends in a wildcard.
'use strict';

const fs = require('fs');
const { execFileSync } = require('child_process');

const symbol = '@("(?:[^"\\\\]|\\\\.)*"|[-\\w$.]+)';
const local = '%[-\\w.$]+|%"[^"]*"';
const unquote = (s) => (s.startsWith('"') ? s.slice(1, -1) : s);

// The C library (built without the compiler's builtins), and the C++ runtime's exception, type
// and error code machinery.
const runtimeOwn = /^(_Z(N10__cxxabiv1|NK10__cxxabiv1|NKSt3__214error_category|NKSt3__210error_code|NKSt3__212__do_message|NSt3__212system_error|NKSt3__224__generic_error_category|NKSt3__223__system_error_category|St9terminate|nwm|nam)|__cxa_|__dynamic_cast$|abort_message$)/;
const isRuntimeOwn = (f) => f.cLibrary || runtimeOwn.test(f.name);

// Splits a list at its top-level commas.
function splitTop(text) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if ('({[<'.includes(c)) depth++;
    else if (')}]>'.includes(c)) depth--;
    else if (c === '"') i = text.indexOf('"', i + 1);
    else if (c === ',' && depth === 0) {
      parts.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  if (text.slice(start).trim()) parts.push(text.slice(start).trim());
  return parts;
}

// The text up to the parenthesis that closes the one before it.
function beforeClosing(text) {
  let depth = 1;
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '(') depth++;
    else if (text[i] === ')' && --depth === 0) return text.slice(0, i);
  }
  return text;
}

const attributes = /\b(define|internal|private|hidden|dso_local|linkonce_odr|weak_odr|weak|tail|musttail|notail|fastcc|noundef|nonnull|zeroext|signext|noalias|returned|unnamed_addr|local_unnamed_addr|align \d+|dereferenceable(_or_null)?\(\d+\))\s*/g;

// The type an argument starts with ("%"class.X"* noundef %3" gives "%"class.X"*").
function leadingType(arg) {
  const m = /^((?:%"[^"]*"|%[-\w.$]+|\{[^}]*\}|<[^>]*>|\[[^\]]*\]|\w+)(?:\s*\([^)]*\))?\**)/.exec(arg);
  return m ? m[1] : arg.split(/\s+/)[0];
}

// A type in WebAssembly: i32 for pointers and small integers, i64, f32, f64.
function wasmType(type) {
  if (type === 'void') return 'v';
  if (type.endsWith('*')) return 'i';
  if (type === 'i64') return 'j';
  if (type === 'float') return 'f';
  if (type === 'double') return 'd';
  if (type === 'fp128') return 'jj';
  if (/^i(1|8|16|32)$/.test(type)) return 'i';
  return `[${type}]`;
}
function signature(returned, args) {
  return `${wasmType(leadingType(returned.replace(attributes, '').trim()))}(` +
         `${args.map((a) => wasmType(leadingType(a))).join('')})`;
}

// The class a call is on: the one its first argument points to (after a returned value's place).
function selfOf(args) {
  const first = args.find((a) => !/\bsret\b/.test(a));
  const m = first && /^(%"[^"]*"|%[-\w.$]+)\*$/.exec(leadingType(first));
  return m ? m[1] : null;
}

function parse(ir) {
  // Struct types and what they hold by value: their bases and members.
  const holds = new Map();
  for (const m of ir.matchAll(/^(%"[^"]*"|%[-\w.$]+) = type (?:<?\{(.*)\}>?|opaque)$/gm)) {
    const members = m[2] ? splitTop(m[2]).map((t) => t.replace(/^\[\d+ x (.*)\]$/, '$1')) : [];
    holds.set(m[1], members.filter((t) => t.startsWith('%') && !t.endsWith('*')));
  }

  // Which function each vtable slot holds, a slot counting from the first function of its
  // group (after the offset to the top and the type's information).
  const slots = new Map();
  const inVtables = new Set();
  const vtable = /^@"?_ZTV/;
  for (const m of ir.matchAll(/^@"?_ZTV[^=]*= .*?constant (.*)$/gm)) {
    for (const group of m[1].matchAll(/\[\d+ x i8\*\] \[([^\]]*)\]/g)) {
      splitTop(group[1]).forEach((entry, i) => {
        const f = new RegExp(symbol).exec(entry);
        if (!f || i < 2) return;
        const name = unquote(f[1]);
        inVtables.add(name);
        if (!slots.has(i - 2)) slots.set(i - 2, new Set());
        slots.get(i - 2).add(name);
      });
    }
  }

  const noBuiltins = new Set([...ir.matchAll(/^attributes (#\d+) = \{(.*)\}$/gm)]
    .filter((m) => m[2].includes('"no-builtins"')).map((m) => m[1]));
  const functions = new Map();
  const addressTaken = new Set();
  const defineLine = new RegExp(`^define ([^@]*)${symbol}\\((.*)$`);
  const pointerCall = new RegExp(`\\b(?:call|invoke)\\s+(.*?)\\s(${local})\\((.*)$`);
  const assignment = new RegExp(`^\\s+(${local}) = (.*)$`);
  let current = null;
  let defs = null;
  for (const line of ir.split('\n')) {
    if (current === null) {
      const d = defineLine.exec(line);
      if (d) {
        const params = splitTop(beforeClosing(d[3]));
        const groups = d[3].slice(beforeClosing(d[3]).length).match(/#\d+/g) || [];
        current = { name: unquote(d[2]), calls: new Set(), through: [],
                    signature: signature(d[1], params), self: selfOf(params),
                    cLibrary: groups.some((g) => noBuiltins.has(g)) };
        defs = new Map();
        functions.set(current.name, current);
      } else if (line.startsWith('@') && !vtable.test(line)) {
        for (const m of line.slice(1).matchAll(new RegExp(symbol, 'g'))) addressTaken.add(unquote(m[1]));
      }
      continue;
    }
    if (line === '}') {
      for (const call of current.through) call.slots = slotsOf(call.callee, defs);
      current = null;
      continue;
    }
    const a = assignment.exec(line);
    if (a) defs.set(a[1], a[2]);
    const p = pointerCall.exec(line);
    if (p) {
      const args = splitTop(beforeClosing(p[3]));
      current.through.push({ callee: p[2], signature: signature(p[1], args), self: selfOf(args) });
    }
    for (const m of line.matchAll(new RegExp(symbol, 'g'))) {
      const name = unquote(m[1]);
      current.calls.add(name);
      const callee = new RegExp(`\\b(call|invoke)\\s[^@]*@${m[1].replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\(`);
      if (!callee.test(line)) addressTaken.add(name);
    }
  }
  return { holds, slots, inVtables, functions, addressTaken };
}

// The vtable slots a called pointer was read from: the vtable itself (slot 0) or a constant step
// into it, through casts and joins; null when it came from anywhere else.
function operands(def, opcode) {
  return def.startsWith(`${opcode} `) ? splitTop(def.slice(opcode.length + 1)) : null;
}
function lastValue(text) {
  const m = new RegExp(`(${local})$`).exec(text.trim());
  return m ? m[1] : null;
}
function through(value, defs, seen, step) {
  if (seen.has(value)) return [];
  seen.add(value);
  const def = defs.get(value);
  if (!def) return null;
  const cast = new RegExp(`^bitcast .* (${local}) to [^,]*$`).exec(def);
  if (cast) return through(cast[1], defs, seen, step);
  if (def.startsWith('phi ')) {
    const all = [];
    for (const incoming of def.matchAll(/\[ ([^,\]]+), %[-\w.$"]+ \]/g)) {
      const s = incoming[1].startsWith('%') ? through(incoming[1], defs, seen, step) : null;
      if (s === null) return null;
      all.push(...s);
    }
    return all;
  }
  return step(def, defs);
}
// A vtable read from an object: a pointer to function pointers.
function isVtableRead(def) {
  const load = operands(def, 'load');
  return load !== null && /\)\*\*$/.test(load[0]);
}
function slotsOf(callee, defs) {
  return through(callee, defs, new Set(), (def) => {
    const load = operands(def, 'load');
    if (load === null || !/\)\*$/.test(load[0])) return null;
    const pointer = lastValue(load[1]);
    return pointer === null ? null : through(pointer, defs, new Set(), slotStep);
  });
}
function slotStep(def, defs) {
  if (isVtableRead(def)) return [0];
  const gep = operands(def.replace(/^getelementptr inbounds /, 'getelementptr '), 'getelementptr');
  if (gep === null || gep.length !== 3) return null;
  const base = lastValue(gep[1]);
  const steps = constantsOf(gep[2], defs);
  if (base === null || steps === null) return null;
  const from = through(base, defs, new Set(), (d) => (isVtableRead(d) ? [0] : null));
  if (from === null || from.some((s) => s !== 0)) return null;
  if (gep[0].endsWith(')*')) return steps;
  if (gep[0] === 'i8' && steps.every((i) => i % 4 === 0)) return steps.map((i) => i / 4);
  return null;
}
// The values an index can take: a constant, or a join of constants.
function constantsOf(operand, defs) {
  const m = new RegExp(`^i32 (\\d+|${local})$`).exec(operand);
  if (m === null) return null;
  if (!m[1].startsWith('%')) return [Number(m[1])];
  const def = defs.get(m[1]);
  if (!def || !def.startsWith('phi i32 ')) return null;
  const values = [...def.matchAll(/\[ ([^,\]]+), %[-\w.$"]+ \]/g)].map((v) => v[1]);
  return values.every((v) => /^\d+$/.test(v)) ? values.map(Number) : null;
}

// Every function that can reach a wait, to a fixed point; `why` tells what each reaches.
function waitingFunctions(program, waitImports, why) {
  const { holds, slots, inVtables, functions, addressTaken } = program;
  const memo = new Map();
  function contains(outer, inner) {
    if (outer === inner) return true;
    const key = `${outer}\n${inner}`;
    if (!memo.has(key)) {
      memo.set(key, false);
      memo.set(key, (holds.get(outer) || []).some((t) => contains(t, inner)));
    }
    return memo.get(key);
  }
  const reachable = (call, f) => call.signature === f.signature && (call.slots !== null
    ? call.slots.some((slot) => slots.has(slot) && slots.get(slot).has(f.name))
    : call.self === null || f.self === null || contains(f.self, call.self));

  const waits = new Set(waitImports);
  const pointedTo = [];
  for (let grew = true; grew;) {
    grew = false;
    for (const f of functions.values()) {
      if (waits.has(f.name)) continue;
      let reason = [...f.calls].find((c) => waits.has(c));
      if (!reason && !isRuntimeOwn(f)) {
        for (const call of f.through) {
          const target = pointedTo.find((t) => reachable(call, t));
          if (target) {
            reason = `${call.signature} through a pointer to ${target.name}`;
            break;
          }
        }
      }
      if (reason) {
        waits.add(f.name);
        if (addressTaken.has(f.name) || inVtables.has(f.name)) pointedTo.push(f);
        if (why) console.error(`${f.name} <= ${reason}`);
        grew = true;
      }
    }
  }
  return [...waits].filter((n) => functions.has(n)).sort();
}

function main() {
  const [program, output, ...waitImports] = process.argv.slice(2);
  if (!program || !output || waitImports.length === 0) {
    console.error('usage: node page_waits.cjs PROGRAM.bc|PROGRAM.ll OUT.json IMPORT...');
    process.exit(2);
  }
  const ir = program.endsWith('.ll') ? fs.readFileSync(program, 'utf8')
    : execFileSync('llvm-dis-14', [program, '-o', '-'], { maxBuffer: 1 << 30 }).toString();
  const parsed = parse(ir);
  for (const name of waitImports) {
    if (![...parsed.functions.values()].some((f) => f.calls.has(name))) {
      console.error(`page_waits: nothing in ${program} calls ${name}`);
      process.exit(1);
    }
  }
  const mangled = waitingFunctions(parsed, waitImports, Boolean(process.env.PAGE_WAITS_WHY));
  const demangled = execFileSync('llvm-cxxfilt-14', { input: `${mangled.join('\n')}\n` })
    .toString().trim().split('\n');
  const names = [...new Set(demangled.map((n) => {
    const suffix = n.search(/ \(\.[^)]*\)$|\.\d+$/);
    return suffix < 0 ? n : `${n.slice(0, suffix)}*`;
  }))].sort();
  fs.writeFileSync(output, `${JSON.stringify(names, null, 1)}\n`);
  console.log(`page_waits: ${names.length} of ${parsed.functions.size} functions can be on the ` +
              'stack in a wait');
}

main();
