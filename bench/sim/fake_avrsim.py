#!/usr/bin/env python3
# Stands in for tarvik_avrsim in bench_devicerun: says "ready", then sends UART lines at 1 MB/s
# of wall time (lines of numbers, so the plotter works too) until "stop" or its input closes.
import os, select, sys, time

sys.stdout.write("ready atmega328p 16000000\n")
sys.stdout.flush()
chunk = b"".join(b"%d %d\n" % (i, 2 * i) for i in range(600))[:4096]
payload = chunk.hex()
start = time.monotonic()
sent = 0
ns = 0
while True:
    if select.select([sys.stdin], [], [], 0)[0]:
        line = sys.stdin.readline()
        if not line or line.strip() == "stop":
            break
    now = time.monotonic() - start
    if sent < now * 1000000:
        ns += 4096 * 10000
        sys.stdout.write("uart %d %s\n" % (ns, payload))
        sent += 4096
    else:
        sys.stdout.flush()
        time.sleep(0.001)
sys.stdout.write("end %d stopped\n" % ns)
sys.stdout.flush()
