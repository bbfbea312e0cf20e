#!/usr/bin/env python3
# Writes a level at the loader's limits for the stress timedemo: 51 point
# lights (all the table holds), 300 actors (300 turrets, all but a few far
# off screen) on a 120 x 120 map. CR LF, no final line break, as the format
# wants. Usage: stress_level.py OUT.smf
import sys

W = H = 120
records = ['light_level|-1|-1|2', 'info_start|525|525', 'exit|5000|5000|50 50']
for i in range(51):
    records.append('light|%d|%d|60' % (200 + (i % 10) * 560, 200 + (i // 10) * 560))
n = 0
for r in range(1, H - 1, 6):
    for c in range(1, W - 1, 6):
        if n == 300:
            break
        records.append('enemy_turret|%d|%d|0' % (c * 50 + 25, r * 50 + 25))
        n += 1
rows = []
for r in range(H):
    rows.append(''.join('1' if r in (0, H - 1) or c in (0, W - 1) else ('2' if (r // 20 + c // 20) % 2 else '0')
                        for c in range(W)))
text = '\r\n'.join([str(len(records))] + records + rows)
with open(sys.argv[1], 'wb') as f:
    f.write(text.encode('ascii'))
