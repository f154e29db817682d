#!/usr/bin/python3
"""A SCADA system's side for the tests and the benchmark: Debian's pymodbus client.

  modbus_client.py PORT read FUNCTION START COUNT [UNIT]
      prints the registers as decimal numbers on one line, or "exception CODE"
  modbus_client.py PORT write FUNCTION [UNIT]
      tries a write with FUNCTION (5, 6, 15, 16 or 23) at address 0; prints
      "exception CODE"
  modbus_client.py PORT watch START COUNT SECONDS
      reads every 20 ms for SECONDS and prints "MONOTONIC_S v1 v2 ..." per read

Always 127.0.0.1.
"""
import sys
import time

from pymodbus.client import ModbusTcpClient


def answer(result):
    if result.isError():
        return "exception %d" % getattr(result, "exception_code", -1)
    return " ".join(str(v) for v in result.registers)


def main():
    port = int(sys.argv[1])
    verb = sys.argv[2]
    client = ModbusTcpClient("127.0.0.1", port=port, timeout=3, retries=0)
    if not client.connect():
        print("no connection")
        return 1
    try:
        if verb == "read":
            function, start, count = (int(a) for a in sys.argv[3:6])
            unit = int(sys.argv[6]) if len(sys.argv) > 6 else 1
            read = (client.read_holding_registers if function == 3
                    else client.read_input_registers)
            print(answer(read(start, count, slave=unit)))
        elif verb == "write":
            function = int(sys.argv[3])
            unit = int(sys.argv[4]) if len(sys.argv) > 4 else 1
            if function == 5:
                result = client.write_coil(0, True, slave=unit)
            elif function == 6:
                result = client.write_register(0, 1, slave=unit)
            elif function == 15:
                result = client.write_coils(0, [True] * 8, slave=unit)
            elif function == 16:
                result = client.write_registers(0, [1, 2], slave=unit)
            else:
                result = client.readwrite_registers(read_address=0, read_count=1,
                                                    write_address=0, write_registers=[1],
                                                    slave=unit)
            print(answer(result))
        elif verb == "watch":
            start, count = int(sys.argv[3]), int(sys.argv[4])
            end = time.monotonic() + float(sys.argv[5])
            while time.monotonic() < end:
                result = client.read_input_registers(start, count, slave=1)
                print("%.4f %s" % (time.monotonic(), answer(result)), flush=True)
                time.sleep(0.02)
    finally:
        client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
