#!/usr/bin/env python3
# order_functions.py BINARY CALLGRIND... : the functions of BINARY that ran in the callgrind profiles,
# as mangled names in the order the files first show them, one a line, for lld's
# --symbol-ordering-file (see bench/startup/order). Prints them to stdout, their count and bytes to
# stderr.
import re
import subprocess
import sys

binary = sys.argv[1]
# demangled -> [(mangled, size)]
mangled = subprocess.run(['nm', '-S', '--defined-only', binary], capture_output=True, text=True).stdout.splitlines()
demangled = subprocess.run(['nm', '-S', '-C', '--defined-only', binary], capture_output=True, text=True).stdout.splitlines()
by_name = {}
for m, d in zip(mangled, demangled):
    pm, pd = m.split(None, 3), d.split(None, 3)
    if len(pm) < 4 or pm[2] not in 'tTwW':
        continue
    by_name.setdefault(pd[3], []).append((pm[3], int(pm[1], 16)))

seen = []
seen_set = set()
total = 0
for path in sys.argv[2:]:
    names = {}
    objs = {}
    ob = None
    for line in open(path, errors='replace'):
        m = re.match(r'^(c?ob)=\((\d+)\)(?: (.*))?$', line.rstrip('\n'))
        if m:
            if m.group(3) is not None:
                objs[m.group(2)] = m.group(3)
            if m.group(1) == 'ob':
                ob = objs.get(m.group(2))
            continue
        m = re.match(r'^(c?fn)=\((\d+)\)(?: (.*))?$', line.rstrip('\n'))
        if m:
            if m.group(3) is not None:
                names[m.group(2)] = m.group(3)
            name = names.get(m.group(2))
            if m.group(1) == 'fn' and ob and ob.endswith('/kivo') and name and name not in seen_set:
                seen_set.add(name)
                seen.append(name)
for name in seen:
    base = re.sub(r"'\d+$", '', name)
    for sym, size in by_name.get(base, []):
        print(sym)
        total += size
print('executed functions %d, matched bytes %d' % (len(seen), total), file=sys.stderr)
