#!/usr/bin/env python3
"""Runs konnexa-log as its service unit runs it, and checks that it still names the owners of
other users' sockets.

Where no service manager runs (a build machine, a container), the unit's user, capabilities
and system-call filter are rebuilt from the unit file: a user id of the dynamic range with no
groups, exactly the unit's ambient and bounding capabilities and no new privileges (setpriv),
then a seccomp filter of the unit's SystemCallFilter=, SystemCallArchitectures=native and
RestrictAddressFamilies= (libseccomp, the library the service manager uses). The program runs
the unit's ExecStart= for one refresh, and must show a loopback listener of another user with
that user's process id; without the capabilities the same run must show none, so that the
check cannot pass for a reason other than the capabilities. The unit's state folder (%S) is one
of the check's own, owned by the service's user as the service manager makes it; the usage
database the run records must be there afterwards, readable, and the run must have said nothing
about it.

The service's user runs copies of this script and of the program in a folder of its own, so
that the check works where the build folder is readable by root only (as in a package build).

Usage: service_sandbox.py UNIT-FILE KONNEXA-LOG
Needs root (to switch users); exits with 77 (skipped) otherwise.
"""
import ctypes
import ctypes.util
import json
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import time

SKIPPED = 77
# A user id from the range the service manager hands to dynamic users, and another one for the
# owner of the listener.
SERVICE_UID = 61184
OTHER_UID = 61185
RUN_SECONDS = 60


def unit_settings(path):
    settings = {}
    with open(path, encoding="utf-8") as unit:
        for line in unit:
            line = line.strip()
            if not line or line.startswith(("#", ";", "[")) or "=" not in line:
                continue
            key, value = line.split("=", 1)
            settings.setdefault(key.strip(), []).append(value.strip())
    return settings


def syscall_groups():
    """Each group of systemd-analyze syscall-filter, with its members (groups or calls)."""
    text = subprocess.run(["systemd-analyze", "syscall-filter"], check=True,
                          capture_output=True, text=True).stdout
    groups, current = {}, None
    for line in text.splitlines():
        if line.startswith("@"):
            current = groups.setdefault(line.strip(), set())
        elif current is not None and line.strip() and not line.strip().startswith("#"):
            current.add(line.strip())
    return groups


def expand(names, groups, seen=None):
    seen = set() if seen is None else seen
    calls = set()
    for name in names:
        if name.startswith("@"):
            if name not in seen:
                seen.add(name)
                calls |= expand(groups.get(name, ()), groups, seen)
        else:
            calls.add(name)
    return calls


def allowed_calls(filters, groups):
    """The calls that SystemCallFilter= lines allow, read in order as the service manager does:
    the first line without "~" makes an allow list, and "~" lines take from it."""
    allowed = set()
    for line in filters:
        deny = line.startswith("~")
        names = expand(line.lstrip("~").split(), groups)
        allowed = allowed - names if deny else allowed | names
    return allowed


def capability_names(values):
    return [name.lower().removeprefix("cap_") for value in values for name in value.split()]


# --- seccomp through libseccomp ------------------------------------------------------------
SCMP_ACT_KILL_PROCESS = 0x80000000
SCMP_ACT_ALLOW = 0x7FFF0000
SCMP_CMP_EQ = 4
SCMP_CMP_GT = 6


def SCMP_ACT_ERRNO(code):
    return 0x00050000 | (code & 0xFFFF)


class ArgCompare(ctypes.Structure):
    _fields_ = [("arg", ctypes.c_uint), ("op", ctypes.c_int), ("datum_a", ctypes.c_uint64),
                ("datum_b", ctypes.c_uint64)]


def load_filter(calls, families):
    """Allows `calls` (socket() only for `families`); any other call ends the process."""
    seccomp = ctypes.CDLL(ctypes.util.find_library("seccomp") or "libseccomp.so.2")
    seccomp.seccomp_init.restype = ctypes.c_void_p
    seccomp.seccomp_init.argtypes = [ctypes.c_uint32]
    seccomp.seccomp_rule_add_array.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_int,
                                               ctypes.c_uint, ctypes.POINTER(ArgCompare)]
    seccomp.seccomp_syscall_resolve_name.argtypes = [ctypes.c_char_p]
    seccomp.seccomp_load.argtypes = [ctypes.c_void_p]
    # Only the native architecture is in the filter; calls of any other are ended.
    context = seccomp.seccomp_init(SCMP_ACT_KILL_PROCESS)
    for name in sorted(calls - {"socket"}):
        number = seccomp.seccomp_syscall_resolve_name(name.encode())
        if number >= 0:
            seccomp.seccomp_rule_add_array(context, SCMP_ACT_ALLOW, number, 0, None)
    if "socket" in calls:
        number = seccomp.seccomp_syscall_resolve_name(b"socket")
        for family in range(0, max(families) + 1):
            action = SCMP_ACT_ALLOW if family in families else SCMP_ACT_ERRNO(97)
            compare = ArgCompare(0, SCMP_CMP_EQ, family, 0)
            seccomp.seccomp_rule_add_array(context, action, number, 1, ctypes.byref(compare))
        beyond = ArgCompare(0, SCMP_CMP_GT, max(families), 0)
        seccomp.seccomp_rule_add_array(context, SCMP_ACT_ERRNO(97), number, 1,
                                       ctypes.byref(beyond))
    if seccomp.seccomp_load(ctypes.c_void_p(context)) != 0:
        sys.exit("the system-call filter cannot be loaded")


def exec_filtered(calls_file, families, program):
    with open(calls_file, encoding="ascii") as names:
        calls = set(names.read().split())
    load_filter(calls, {int(family) for family in families.split(",")})
    os.execv(program[0], program)


# --- the check -----------------------------------------------------------------------------
def listener_of_another_user():
    """A process of OTHER_UID listening on a loopback port; returns its pid and port."""
    reading, writing = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(reading)
        os.setgroups([])
        os.setgid(OTHER_UID)
        os.setuid(OTHER_UID)
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        os.write(writing, str(listener.getsockname()[1]).encode())
        os.close(writing)
        time.sleep(RUN_SECONDS)
        os._exit(0)
    os.close(writing)
    port = int(os.read(reading, 16))
    os.close(reading)
    return pid, port


def run_as_service(settings, program, script, calls_file, families, with_capabilities,
                   state_root):
    arguments = [a.replace("%S", state_root) for a in shlex.split(settings["ExecStart"][0])[1:]]
    # One refresh, every endpoint in it: the unit leaves out those present at its start.
    arguments = [a for a in arguments if a != "--no-present"] + ["--count", "1"]
    capabilities = capability_names(settings.get("AmbientCapabilities", []))
    bounding = capability_names(settings.get("CapabilityBoundingSet", []))
    granted = ",".join("+" + name for name in capabilities) if with_capabilities else ""
    command = ["setpriv", f"--reuid={SERVICE_UID}", f"--regid={SERVICE_UID}", "--clear-groups",
               "--inh-caps=-all" + ("," + granted if granted else ""),
               "--ambient-caps=-all" + ("," + granted if granted else ""),
               "--bounding-set=-all," + ",".join("+" + name for name in bounding),
               "--no-new-privs", "--", sys.executable, script, "--filtered", calls_file,
               families, "--", program] + arguments
    return subprocess.run(command, capture_output=True, text=True, timeout=RUN_SECONDS,
                          env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"})


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--filtered":
        separator = sys.argv.index("--")
        exec_filtered(sys.argv[2], sys.argv[3], sys.argv[separator + 1:])
    unit_file, program = sys.argv[1], os.path.abspath(sys.argv[2])
    if os.geteuid() != 0:
        print("switching users needs root")
        return SKIPPED
    settings = unit_settings(unit_file)
    for key, value in (("DynamicUser", "yes"), ("NoNewPrivileges", "yes"),
                       ("SystemCallArchitectures", "native")):
        if settings.get(key) != [value]:
            print(f"the unit lacks {key}={value}")
            return 1
    calls = allowed_calls(settings["SystemCallFilter"], syscall_groups())
    family_numbers = {"AF_UNIX": socket.AF_UNIX, "AF_NETLINK": socket.AF_NETLINK,
                      "AF_INET": socket.AF_INET, "AF_INET6": socket.AF_INET6}
    families = ",".join(str(int(family_numbers[name]))
                        for name in settings["RestrictAddressFamilies"][0].split())

    folder = f"/tmp/konnexa-service-sandbox-{os.getpid()}"
    os.mkdir(folder, 0o755)
    os.chmod(folder, 0o755)
    calls_file = os.path.join(folder, "calls")
    with open(calls_file, "w", encoding="ascii") as out:
        out.write("\n".join(sorted(calls)))
    os.chmod(calls_file, 0o644)
    # The service's user may not reach into the build folder; it runs copies that it can read.
    script = os.path.join(folder, "service_sandbox.py")
    shutil.copyfile(os.path.abspath(__file__), script)
    os.chmod(script, 0o644)
    program = shutil.copy(program, os.path.join(folder, "konnexa-log"))
    os.chmod(program, 0o755)
    # The unit's StateDirectory= below a state root of the check's own.
    state_root = os.path.join(folder, "state")
    state_names = [name for value in settings.get("StateDirectory", []) for name in value.split()]
    for name in state_names:
        os.makedirs(os.path.join(state_root, name), 0o700)
        os.chown(os.path.join(state_root, name), SERVICE_UID, SERVICE_UID)
    databases = [a.replace("%S", state_root) for a in shlex.split(settings["ExecStart"][0])
                 if a.startswith("%S/")]
    pid, port = listener_of_another_user()
    failures = []
    try:
        # The filter is in force: a call it leaves out ends the program.
        denied = subprocess.run(["setpriv", f"--reuid={SERVICE_UID}", f"--regid={SERVICE_UID}",
                                 "--clear-groups", "--no-new-privs", "--", sys.executable,
                                 script, "--filtered", calls_file, families, "--",
                                 "/usr/bin/nice", "-n", "5", "/bin/true"],
                                capture_output=True, timeout=RUN_SECONDS)
        if "setpriority" in calls or denied.returncode != -signal.SIGSYS:
            failures.append(f"a call outside the filter was not stopped ({denied.returncode})")

        for with_capabilities in (True, False):
            run = run_as_service(settings, program, script, calls_file, families,
                                 with_capabilities, state_root)
            what = "with" if with_capabilities else "without"
            if run.returncode != 0:
                failures.append(f"{what} the capabilities the program failed "
                                f"({run.returncode}): {run.stderr}")
                continue
            if run.stderr:
                failures.append(f"{what} the capabilities the program said: {run.stderr}")
            records = [json.loads(line) for line in run.stdout.splitlines() if line]
            listening = [r for r in records if r["protocol"] == "TCP" and
                         r["local_address"] == "127.0.0.1" and r["local_port"] == port]
            if len(listening) != 1:
                failures.append(f"{what} the capabilities the listener is not listed once: "
                                f"{listening}")
                continue
            expected = pid if with_capabilities else 0
            print(f"{what} the capabilities: listener on port {port} of user {OTHER_UID} "
                  f"shown with pid {listening[0]['pid']} ({listening[0]['process']}), "
                  f"{len(records)} endpoints in all")
            if listening[0]["pid"] != expected:
                failures.append(f"{what} the capabilities the owner is "
                                f"{listening[0]['pid']}, not {expected}")
        # What the service recorded is where the unit names it, and reads back.
        for database in databases:
            if not os.path.isfile(database):
                failures.append(f"no usage database at {database}")
                continue
            report = subprocess.run([program, "--usage", "--database", database, "--format",
                                     "json"], capture_output=True, text=True,
                                    timeout=RUN_SECONDS)
            if report.returncode != 0:
                failures.append(f"the recorded database cannot be read: {report.stderr}")
            else:
                print(f"usage database recorded in the state folder, "
                      f"{len(report.stdout.splitlines())} programs in it")
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        shutil.rmtree(folder)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
