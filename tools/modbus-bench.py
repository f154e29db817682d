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
  modbus-bench.py neverreads PORT SECONDS
      A hostile client: one socket with a 4 kB receive buffer sends reads of the whole map
      as fast as it can and never reads an answer; when the server drops it, it connects
      again. Prints the bytes it got sent, the drops and how long each connection went
      without the server taking any more of its bytes before the drop.
  modbus-bench.py connections PORT COUNT SECONDS
      COUNT connections opened at once and held for SECONDS, each open one reading the
      whole map once a second; prints how many the server closed at once and how many it
      served, and the reads answered.

Only 127.0.0.1.
"""
import os
import pty
import select
import socket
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


WHOLE_MAP = bytes.fromhex("0001 0000 0006 01 03 0000 001a")


def neverreads(port, seconds):
    burst = WHOLE_MAP * 100
    end = time.monotonic() + seconds
    sent = 0
    stalls = []  # per dropped connection, the seconds from its last accepted byte to the drop
    while time.monotonic() < end:
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        try:
            sock.connect(("127.0.0.1", port))
        except OSError:
            sock.close()
            time.sleep(0.1)
            continue
        sock.setblocking(False)
        progress = time.monotonic()
        while time.monotonic() < end:
            try:
                sent += sock.send(burst)
                progress = time.monotonic()
            except BlockingIOError:
                time.sleep(0.005)
            except OSError:
                stalls.append(time.monotonic() - progress)
                break
        sock.close()
    print("never reads: %.1f MB sent in %d s, dropped %d times%s" % (
        sent / 1e6, seconds, len(stalls),
        ", %.1f to %.1f s after the server stopped taking its bytes" % (min(stalls), max(stalls))
        if stalls else ""))
    return 0


def connections(port, count, seconds):
    socks = []
    for _ in range(count):
        try:
            socks.append(socket.create_connection(("127.0.0.1", port), timeout=5))
        except OSError:
            pass
    opened = len(socks)
    time.sleep(1.0)
    served = []
    closed = 0
    for sock in socks:
        sock.setblocking(False)
        try:
            closed += 1 if sock.recv(1) == b"" else 0
        except BlockingIOError:
            served.append(sock)
        except OSError:
            closed += 1
    answered = 0
    failed = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        started = time.monotonic()
        for sock in served:
            sock.setblocking(True)
            sock.settimeout(3)
            try:
                sock.sendall(WHOLE_MAP)
                got = b""
                while len(got) < 61:
                    chunk = sock.recv(61 - len(got))
                    if not chunk:
                        break
                    got += chunk
                answered += 1 if len(got) == 61 else 0
                failed += 0 if len(got) == 61 else 1
            except OSError:
                failed += 1
        time.sleep(max(0.0, 1.0 - (time.monotonic() - started)))
    for sock in socks:
        sock.close()
    print("connections: %d opened, %d closed at once by the server, %d served; "
          "%d reads answered, %d failed" % (opened, closed, len(served), answered, failed))
    return 0


def main():
    verb = sys.argv[1]
    if verb == "latency":
        return latency(sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]))
    if verb == "load":
        return load(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]))
    if verb == "neverreads":
        return neverreads(int(sys.argv[2]), float(sys.argv[3]))
    if verb == "connections":
        return connections(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
