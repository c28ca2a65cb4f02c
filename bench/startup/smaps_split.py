#!/usr/bin/env python3
# smaps_split.py SMAPS [SMAPS...]: splits the resident memory of /proc/PID/smaps dumps into file-backed
# mappings (per file), the main heap, glibc's per-thread arenas (anonymous regions at 64 MB
# boundaries), thread stacks (8 MB regions behind a guard page), shared memory (the X backing store's
# MIT-SHM segment, memfd) and other anonymous memory. Several dumps are printed side by side (kB).
import collections
import os
import re
import sys

ARENA = 64 << 20


def parse(path):
    maps = []
    cur = None
    for line in open(path):
        m = re.match(r'^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \d+\s*(.*)$', line)
        if m:
            cur = {'start': int(m.group(1), 16), 'end': int(m.group(2), 16), 'perm': m.group(3),
                   'name': m.group(4).strip(), 'Rss': 0, 'Private_Dirty': 0, 'Anonymous': 0}
            maps.append(cur)
            continue
        k = line.split(':', 1)
        if cur is not None and len(k) == 2 and k[1].strip().endswith('kB'):
            cur[k[0]] = int(k[1].split()[0])
    return maps


def classify(maps):
    out = collections.Counter()
    for i, m in enumerate(maps):
        name, size = m['name'], m['end'] - m['start']
        prev = maps[i - 1] if i else None
        if name.startswith('/SYSV') or 'memfd:' in name or name.startswith('/dev/shm'):
            key = 'shm ' + ('SYSV (MIT-SHM)' if name.startswith('/SYSV') else os.path.basename(name))
        elif name.startswith('/'):
            base = os.path.basename(name)
            if '/fonts/' in name or base.endswith(('.ttf', '.otf', '.ttc', '.pcf.gz')):
                key = 'font ' + base
            elif base == 'kivo':
                key = 'file kivo (our executable)'
            else:
                key = 'file ' + base
        elif name == '[heap]':
            key = 'anon [heap] (main arena)'
        elif name == '[stack]':
            key = 'anon [stack] (main thread)'
        elif name.startswith('['):
            key = 'other ' + name
        elif m['start'] % ARENA == 0 and 'rw' in m['perm']:
            key = 'anon thread arenas'
        elif prev and prev['perm'].startswith('---') and prev['end'] == m['start'] and \
                abs(size - (8 << 20)) <= (64 << 10) and 'rw' in m['perm']:
            key = 'anon thread stacks (8 MB)'
        elif 'rw' in m['perm'] or 'r' in m['perm']:
            key = 'anon other'
        else:
            key = 'anon other'
        out[key] += m['Rss']
    return out


def main():
    names = sys.argv[1:]
    tables = [classify(parse(p)) for p in names]
    keys = set()
    for t in tables:
        keys |= set(t)
    groups = collections.OrderedDict()
    for k in sorted(keys):
        groups.setdefault(k.split(' ', 1)[0], []).append(k)
    width = max(12, *(len(os.path.basename(os.path.dirname(n)) or n) for n in names))
    print('%-48s' % 'kB' + ''.join('%*s' % (width + 1, os.path.basename(os.path.dirname(n)) or n) for n in names))
    for g, ks in groups.items():
        sums = [sum(t[k] for k in ks) for t in tables]
        print('%-48s' % ('== ' + g) + ''.join('%*d' % (width + 1, s) for s in sums))
        for k in sorted(ks, key=lambda k: -max(t[k] for t in tables)):
            if max(t[k] for t in tables) >= 64:
                print('  %-46s' % k[:46] + ''.join('%*d' % (width + 1, t[k]) for t in tables))
    print('%-48s' % 'TOTAL' + ''.join('%*d' % (width + 1, sum(t.values())) for t in tables))


main()
