#!/usr/bin/python3
"""The Modbus TCP server's measurements, driven by tools/modbus-bench.sh.

  modbus-bench.py latency CONSOLE_LINK SIM_LINK PORT SECONDS
      Relays the line between the console (on a pseudo-terminal made here, linked at
      CONSOLE_LINK) and the simulator (at SIM_LINK), noting when the last byte of each
      reply is written to the console's side; meanwhile reads the weight registers every
      2 ms. A change of the weight is matched with the last reply before it. Prints the
      latencies' count, p50, p99 and max in ms.
  modbus-bench.py load PORT CLIENTS RATE SECONDS
      CLIENTS clients, each reading the whole map RATE times a second; prints the reads
      done, the failures and the slowest answer in ms.

Only 127.0.0.1.
"""
import os
import pty
import select
import sys
import threading
import time
import tty

from pymodbus.client import ModbusTcpClient

MAP_SIZE = 26


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def latency(console_link, sim_link, port, seconds):
    master, slave = pty.openpty()
    tty.setraw(slave)
    if os.path.lexists(console_link):
        os.unlink(console_link)
    os.symlink(os.ttyname(slave), console_link)
    sim = os.open(sim_link, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(sim)
    reply_times = []  # monotonic time of each write towards the console
    lock = threading.Lock()
    stop = threading.Event()

    def relay():
        while not stop.is_set():
            ready, _, _ = select.select([master, sim], [], [], 0.1)
            for fd in ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    continue
                if fd == master:
                    os.write(sim, data)
                else:
                    os.write(master, data)
                    with lock:
                        reply_times.append(time.monotonic())

    thread = threading.Thread(target=relay, daemon=True)
    thread.start()
    client = ModbusTcpClient("127.0.0.1", port=port, timeout=3, retries=0)
    deadline = time.monotonic() + 60
    while not client.connect():
        if time.monotonic() > deadline:
            print("no connection")
            return 1
        time.sleep(0.2)
    latencies = []
    last = None
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = client.read_input_registers(0, 2, slave=1)
        seen = time.monotonic()
        if result.isError():
            continue
        value = tuple(result.registers)
        if last is not None and value != last:
            with lock:
                before = [t for t in reply_times[-20:] if t <= seen]
            if before:
                latencies.append((seen - before[-1]) * 1000.0)
        last = value
        time.sleep(0.002)
    stop.set()
    thread.join()
    client.close()
    if not latencies:
        print("no changes seen")
        return 1
    print("latency: %d changes, p50 %.1f ms, p99 %.1f ms, max %.1f ms" % (
        len(latencies), percentile(latencies, 0.5), percentile(latencies, 0.99),
        max(latencies)))
    return 0


def load(port, clients, rate, seconds):
    counts = [0] * clients
    failures = [0] * clients
    slowest = [0.0] * clients

    def one(index):
        client = ModbusTcpClient("127.0.0.1", port=port, timeout=3, retries=0)
        client.connect()
        period = 1.0 / rate
        start = time.monotonic()
        end = start + seconds
        n = 0
        while True:
            due = start + n * period
            if due >= end:
                break
            pause = due - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            asked = time.monotonic()
            try:
                result = client.read_holding_registers(0, MAP_SIZE, slave=1)
                ok = not result.isError() and len(result.registers) == MAP_SIZE
            except Exception:  # noqa: BLE001 - counted, the run goes on
                ok = False
                client.close()
                client.connect()
            slowest[index] = max(slowest[index], (time.monotonic() - asked) * 1000.0)
            counts[index] += 1
            if not ok:
                failures[index] += 1
            n += 1
        client.close()

    threads = [threading.Thread(target=one, args=(i,)) for i in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print("load: %d reads by %d clients in %d s (%.1f/s), %d failed, slowest %.1f ms" % (
        sum(counts), clients, seconds, sum(counts) / seconds, sum(failures), max(slowest)))
    return 0


def main():
    verb = sys.argv[1]
    if verb == "latency":
        return latency(sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]))
    if verb == "load":
        return load(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
