#!/usr/bin/env python3
"""Checks the drop-in that switches the service's metrics export on: it runs the unit's own
command with --metrics-listen on a loopback address, and opens the sandbox no further than
that needs (IPv4 and IPv6 sockets, localhost's addresses only). Where systemd-analyze can rate
units offline, the unit with the drop-in must rate as well sandboxed as exposure 2.0 or better;
the figures are printed. Given the program too, the unit with the drop-in applied runs it in
the rebuilt sandbox of service_sandbox.py (as root; left out otherwise), so that the server's
sockets and threads pass the unit's system-call filter.

Usage: metrics_drop_in.py UNIT-FILE DROP-IN-FILE [KONNEXA-LOG]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def settings(path):
    result = {}
    with open(path, encoding="utf-8") as unit:
        for line in unit:
            line = line.strip()
            if line and not line.startswith(("#", ";", "[")) and "=" in line:
                key, value = line.split("=", 1)
                result.setdefault(key, []).append(value)
    return result


def exposure(unit_path, drop_in_path):
    root = tempfile.mkdtemp()
    try:
        folder = os.path.join(root, "etc/systemd/system")
        os.makedirs(os.path.join(folder, "konnexa-log.service.d"))
        shutil.copy(unit_path, os.path.join(folder, "konnexa-log.service"))
        if drop_in_path:
            shutil.copy(drop_in_path, os.path.join(folder, "konnexa-log.service.d/metrics.conf"))
        run = subprocess.run(["systemd-analyze", "security", "--offline=yes", f"--root={root}",
                              "konnexa-log.service"], capture_output=True, text=True)
        found = re.search(r"Overall exposure level for konnexa-log.service: ([0-9.]+)",
                          run.stdout)
        return float(found.group(1)) if found else None
    finally:
        shutil.rmtree(root)


def applied(unit_path, drop_in_path, folder):
    """The unit with the drop-in's settings in place, as the service manager combines them."""
    drop_in = settings(drop_in_path)
    lines = []
    with open(unit_path, encoding="utf-8") as unit:
        for line in unit:
            key = line.split("=", 1)[0]
            if key == "ExecStart":
                line = "ExecStart=" + drop_in["ExecStart"][-1] + "\n"
            elif key == "RestrictAddressFamilies":
                line = line.rstrip("\n") + " " + drop_in[key][0] + "\n"
            lines.append(line)
            if key == "IPAddressDeny":
                lines.append("IPAddressAllow=" + drop_in["IPAddressAllow"][0] + "\n")
    path = os.path.join(folder, "konnexa-log.service")
    with open(path, "w", encoding="utf-8") as combined:
        combined.writelines(lines)
    return path


def main(unit_path, drop_in_path, program=None):
    unit, drop_in = settings(unit_path), settings(drop_in_path)
    failures = []
    # The first empty ExecStart= clears the unit's; the second is the unit's own plus the export.
    if drop_in.get("ExecStart", [None])[0] != "" or len(drop_in["ExecStart"]) != 2:
        failures.append("the drop-in must clear ExecStart= and set one command")
    else:
        command = drop_in["ExecStart"][1]
        listen = re.fullmatch(re.escape(unit["ExecStart"][0]) +
                              r" --metrics-listen 127\.0\.0\.1:(\d+)", command)
        if not listen:
            failures.append(f"the drop-in's command is not the unit's with --metrics-listen "
                            f"on 127.0.0.1: {command}")
    if drop_in.get("RestrictAddressFamilies") != ["AF_INET AF_INET6"]:
        failures.append("the drop-in must allow AF_INET and AF_INET6 and no other family")
    if "AF_INET" in " ".join(unit.get("RestrictAddressFamilies", [])):
        failures.append("the unit itself must not allow Internet sockets")
    if drop_in.get("IPAddressAllow") != ["localhost"] or unit.get("IPAddressDeny") != ["any"]:
        failures.append("only localhost's addresses may be reached: IPAddressDeny=any in the "
                        "unit, IPAddressAllow=localhost in the drop-in")
    if shutil.which("systemd-analyze"):
        plain, exported = exposure(unit_path, None), exposure(unit_path, drop_in_path)
        print(f"exposure: unit {plain}, with the metrics drop-in {exported}")
        if exported is not None and exported > 2.0:
            failures.append(f"the unit with the drop-in is exposed at {exported}")
    if program and not failures and os.geteuid() == 0:
        folder = tempfile.mkdtemp()
        try:
            sandbox = subprocess.run(
                [sys.executable, os.path.join(os.path.dirname(__file__), "service_sandbox.py"),
                 applied(unit_path, drop_in_path, folder), program])
            if sandbox.returncode not in (0, 77):
                failures.append("the program does not run in the sandbox of the unit with the "
                                "drop-in")
        finally:
            shutil.rmtree(folder)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
