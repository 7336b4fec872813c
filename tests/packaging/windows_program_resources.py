#!/usr/bin/env python3
"""Checks what Windows reads from a program file (x86 or x64) before it runs it: the version
block that Explorer's properties and the setup program show, the manifest that names the
program's architecture and sets its privileges, supported systems and code page, and the flag
that marks it aware of terminal servers.

Usage: windows_program_resources.py VERSION PROGRAM.exe...
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_VERSION = 16
RT_MANIFEST = 24
TERMINAL_SERVER_AWARE = 0x8000
# The machine field of the program file, and the architecture its manifest must name.
ARCHITECTURES = {0x14C: "x86", 0x8664: "amd64"}
PE32 = 0x10B
PE32_PLUS = 0x20B


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as stream:
            self.data = stream.read()
        if self.data[:2] != b"MZ":
            raise ValueError("not a program file")
        header = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[header:header + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        coff = header + 4
        self.machine, section_count, optional_size = struct.unpack_from("<HH12xH", self.data,
                                                                        coff)
        optional = coff + 20
        magic = struct.unpack_from("<H", self.data, optional)[0]
        if (self.machine, magic) not in ((0x14C, PE32), (0x8664, PE32_PLUS)):
            raise ValueError(f"neither an x86 nor an x64 program (machine {self.machine:#x}, "
                             f"header {magic:#x})")
        self.dll_characteristics = struct.unpack_from("<H", self.data, optional + 70)[0]
        # The resource directory is the third data directory; the data directories follow the
        # optional header's fields, which are wider in a 64-bit program.
        directories = optional + (96 if magic == PE32 else 112)
        self.resource_rva = struct.unpack_from("<I", self.data, directories + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for index in range(section_count):
            entry = table + 40 * index
            size, rva, raw_size, raw_offset = struct.unpack_from("<8xIIII", self.data, entry)
            self.sections.append((rva, max(size, raw_size), raw_offset))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} in no section")

    def resources(self, type_id):
        """The data of every resource of a type, whatever its name and language."""
        if self.resource_rva == 0:
            return []
        base = self.offset(self.resource_rva)
        found = []

        def walk(directory, level):
            named, numbered = struct.unpack_from("<12xHH", self.data, base + directory)
            for index in range(named + numbered):
                entry = base + directory + 16 + 8 * index
                name, target = struct.unpack_from("<II", self.data, entry)
                if level == 0 and name != type_id:
                    continue
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, level + 1)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset(rva)
                    found.append(self.data[start:start + size])

        walk(0, 0)
        return found


def version_strings(block):
    """The StringFileInfo values of a VS_VERSIONINFO block, by key."""
    values = {}

    def node(start):
        length, value_length, kind = struct.unpack_from("<HHH", block, start)
        key_end = start + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[start + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        if kind == 1 and value_length:
            text = block[value_start:value_start + 2 * value_length].decode("utf-16-le")
            values[key] = text.rstrip("\0")
            value_end = value_start + 2 * value_length
        else:
            value_end = value_start + value_length
        child = (value_end + 3) & ~3
        while child < start + length:
            child_length = struct.unpack_from("<H", block, child)[0]
            if child_length == 0:
                break
            node(child)
            child = (child + child_length + 3) & ~3
        return key

    if node(0) != "VS_VERSION_INFO":
        raise ValueError("the version block does not start with VS_VERSION_INFO")
    return values


def check(path, version, failures):
    try:
        check_program(path, version, failures)
    except (ValueError, struct.error, IndexError, UnicodeDecodeError) as error:
        failures.append(f"{path}: unreadable resources: {error}")


def check_program(path, version, failures):
    program = path.rsplit("/", 1)[-1]
    name = program[:-4] if program.lower().endswith(".exe") else program

    def fail(message):
        failures.append(f"{program}: {message}")

    try:
        pe = PeFile(path)
    except (OSError, ValueError, struct.error) as error:
        fail(str(error))
        return

    if not pe.dll_characteristics & TERMINAL_SERVER_AWARE:
        fail("not marked aware of terminal servers")

    blocks = pe.resources(RT_VERSION)
    if len(blocks) != 1:
        fail(f"{len(blocks)} version blocks instead of one")
    else:
        strings = version_strings(blocks[0])
        expected = {
            "CompanyName": "Konnexa Developers",
            "FileVersion": version,
            "ProductVersion": version,
            "ProductName": "Konnexa",
            "InternalName": name,
            "OriginalFilename": program,
        }
        for key, value in expected.items():
            if strings.get(key) != value:
                fail(f'version block: {key} is "{strings.get(key)}", not "{value}"')
        for key in ("FileDescription", "LegalCopyright"):
            if not strings.get(key):
                fail(f"version block: no {key}")
        if "Konnexa Developers" not in strings.get("LegalCopyright", ""):
            fail("version block: LegalCopyright does not name Konnexa Developers")

    manifests = pe.resources(RT_MANIFEST)
    if len(manifests) != 1:
        fail(f"{len(manifests)} manifests instead of one")
        return
    # A manifest that is not well-formed XML stops the program before it starts.
    try:
        root = ElementTree.fromstring(manifests[0])
    except ElementTree.ParseError as error:
        fail(f"the manifest is not well-formed: {error}")
        return
    # The program's own identity names its architecture; Windows refuses to start a program
    # whose manifest names another.
    identities = [element for element in root if element.tag.endswith("}assemblyIdentity")]
    architecture = ARCHITECTURES[pe.machine]
    if [element.get("processorArchitecture") for element in identities] != [architecture]:
        fail(f"the manifest's own identity does not name the program's architecture "
             f"{architecture}")
    levels = [element.get("level") for element in root.iter()
              if element.tag.endswith("}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        fail(f"the manifest asks for the execution level {levels}, not asInvoker")
    if not [element for element in root.iter() if element.tag.endswith("}supportedOS")]:
        fail("the manifest names no supported system")
    pages = [element.text for element in root.iter() if element.tag.endswith("}activeCodePage")]
    if pages != ["UTF-8"]:
        fail(f"the manifest's code page is {pages}, not UTF-8")


def main(arguments):
    if len(arguments) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    version, programs = arguments[0], arguments[1:]
    failures = []
    for path in programs:
        check(path, version, failures)
    for failure in failures:
        print(failure)
    if not failures:
        print(f"{len(programs)} programs with version block, manifest and terminal-server flag")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
