#!/usr/bin/env python3
"""Writes util/vrn_kit_c_blob.txt: the coverage runtime's functions of
util/vrn_kit_c_runtime.c compiled once, for x86-64 Linux with glibc, as
assembler data directives that the copies carry in place of the functions'
C text.

    util/vrn_runtime_blob.py [--cc gcc]     (needs tclsh and an x86-64 gcc)

Run it whenever the runtime's text changes (the kit uses the compiled form
only while the text it was made from is the kit's; tests/kit/runtime_builds.py
checks that it is, and tests/kit/runtime_blob_current.py that the file is
what this script makes of the runtime today, byte for byte).  The functions
are compiled position-independent, with every call and every access to a
symbol outside them through the global offset table; each of those accesses
is pointed at an address table of the blob's own instead, so that the code
needs no relocation but the table's and links into programs, PIEs and
shared libraries.  The output uses data directives only, which read the same
in AT&T and Intel assembler syntax.

The file is data the kit reads when a file ends: its first line holds the
CRC-32 of the runtime's text (as the kit reads it), the offset in that text
where the functions begin (the line "/* The registry and the writer. */")
and the one where its tail begins (the last "#ifdef __cplusplus"), then
words for a reader; the directives follow, up to the end of the file."""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

UTIL = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(UTIL, "vrn_kit_c_blob.txt")

CFLAGS = ["-x", "c", "-std=gnu11", "-O2", "-fPIC", "-fno-plt", "-fcf-protection=full", "-fno-stack-protector",
          "-fno-asynchronous-unwind-tables", "-fno-unwind-tables", "-fno-jump-tables",
          "-fno-reorder-blocks-and-partition", "-fno-reorder-functions", "-fno-ident", "-g0",
          "-Dvrn_cold_1=__attribute__((noinline))", "-Wall", "-Wextra", "-Werror"]

R_PC32, R_PLT32, R_GOTPCREL, R_GOTPCRELX, R_REX_GOTPCRELX = 2, 4, 9, 41, 42
# Each asm statement's string stays within the 509 characters C90 asks
# compilers to take in a literal (clang's -pedantic counts).
CHUNK = 400


def runtime_text():
    """The head, functions and tail of the runtime, and the CRC-32 the kit
    computes of them (the text read as the kit reads it)."""
    script = ("source {%s}\n"
              "set text [vrn_c_runtime_text]\n"
              "puts -nonewline \"[zlib crc32 $text]\\n$text\"\n") % \
        os.path.join(UTIL, "vrn_kit_c.tcl")
    out = subprocess.run(["tclsh"], input=script, stdout=subprocess.PIPE, check=True, text=True).stdout
    crc, text = out.split("\n", 1)
    return int(crc), text


class Elf:
    def __init__(self, data):
        self.data = data
        (shoff,) = struct.unpack_from("<Q", data, 0x28)
        shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
        self.sections = []
        for i in range(shnum):
            name, typ, flags, addr, off, size, link, info, align, entsize = struct.unpack_from(
                "<IIQQQQIIQQ", data, shoff + i * shentsize)
            self.sections.append(dict(name=name, type=typ, flags=flags, off=off, size=size, link=link,
                                      info=info, align=align, entsize=entsize))
        names = self.sections[shstrndx]
        for s in self.sections:
            s["name"] = self.cstr(names["off"] + s["name"])
        symtab = next(s for s in self.sections if s["type"] == 2)
        strtab = self.sections[symtab["link"]]
        self.symbols = []
        for k in range(symtab["size"] // 24):
            name, info, other, shndx, value, size = struct.unpack_from("<IBBHQQ", data, symtab["off"] + k * 24)
            self.symbols.append(dict(name=self.cstr(strtab["off"] + name), bind=info >> 4, type=info & 15,
                                     shndx=shndx, value=value, size=size))

    def cstr(self, at):
        return self.data[at:self.data.index(b"\0", at)].decode()

    def contents(self, index):
        s = self.sections[index]
        return self.data[s["off"]:s["off"] + s["size"]]

    def relocations(self, index):
        """[(offset, type, symbol, addend)] of section index."""
        result = []
        for s in self.sections:
            if s["type"] == 4 and s["info"] == index:
                for k in range(s["size"] // 24):
                    off, info, addend = struct.unpack_from("<QQq", self.data, s["off"] + k * 24)
                    result.append((off, info & 0xFFFFFFFF, self.symbols[info >> 32], addend))
        return sorted(result, key=lambda r: r[0])


def directives(elf):
    """The assembler lines of the compiled functions."""
    text = next(i for i, s in enumerate(elf.sections) if s["name"] == ".text")
    emitted = {text: ".Lvrn_rt_text"}
    lines, data_lines, slots = [], [], {}

    def slot(name):
        if name not in slots:
            slots[name] = ".Lvrn_rt_g%d" % len(slots)
        return slots[name]

    # Read-only data reached from the code (strings, constants).
    for off, typ, sym, addend in elf.relocations(text):
        if sym["bind"] == 0 and 0 < sym["shndx"] < 0xFF00 and sym["shndx"] not in emitted:  # local
            s = elf.sections[sym["shndx"]]
            if not s["name"].startswith(".rodata") or elf.relocations(sym["shndx"]):
                sys.exit("unexpected reference to section %s" % s["name"])
            emitted[sym["shndx"]] = ".Lvrn_rt_r%d" % sym["shndx"]

    weak_undefined = {sym["name"] for sym in elf.symbols if sym["bind"] == 2 and sym["shndx"] == 0}
    globals_at = {}
    for sym in elf.symbols:
        if sym["shndx"] == text and sym["type"] == 2 and sym["bind"] in (1, 2):
            globals_at[sym["value"]] = sym
    code = elf.contents(text)
    relocs = {off: (typ, sym, addend) for off, typ, sym, addend in elf.relocations(text)}
    lines.append(".pushsection .text")
    lines.append(".balign %d" % max(16, elf.sections[text]["align"]))
    lines.append(".Lvrn_rt_text:")
    pos, run = 0, []

    def flush():
        if run:
            lines.append(".byte " + ",".join(str(b) for b in run))
            run.clear()

    while pos < len(code):
        if pos in globals_at:
            flush()
            sym = globals_at[pos]
            lines += [".weak %s" % sym["name"], ".type %s, @function" % sym["name"],
                      ".size %s, %d" % (sym["name"], sym["size"]), "%s:" % sym["name"]]
        if pos in relocs:
            flush()
            typ, sym, addend = relocs[pos]
            if typ in (R_GOTPCREL, R_GOTPCRELX, R_REX_GOTPCRELX) and sym["name"]:
                target = slot(sym["name"])
            elif typ in (R_PC32, R_PLT32) and sym["bind"] == 0 and sym["shndx"] in emitted:
                target = emitted[sym["shndx"]]
                addend += sym["value"] if sym["type"] != 3 else 0
            else:
                sys.exit("unexpected relocation %d against %r at %#x" % (typ, sym["name"], pos))
            lines.append(".long %s - . %+d" % (target, addend))
            pos += 4
            continue
        run.append(code[pos])
        if len(run) == 24:
            flush()
        pos += 1
    flush()
    lines.append(".popsection")
    # The registry's variables (weak, zero at start).
    lines.append(".pushsection .bss")
    for sym in elf.symbols:
        if sym["type"] == 1 and sym["bind"] in (1, 2):
            s = elf.sections[sym["shndx"]]
            if s["type"] != 8:  # not SHT_NOBITS
                sys.exit("unexpected initialised variable %s" % sym["name"])
            lines += [".balign %d" % max(1, min(8, sym["size"])), ".weak %s" % sym["name"],
                      ".type %s, @object" % sym["name"], ".size %s, %d" % (sym["name"], sym["size"]),
                      "%s:" % sym["name"], ".zero %d" % sym["size"]]
    lines.append(".popsection")
    for index, label in emitted.items():
        if index == text:
            continue
        data_lines.append(".balign %d" % max(1, elf.sections[index]["align"]))
        data_lines.append("%s:" % label)
        body = elf.contents(index)
        for k in range(0, len(body), 24):
            data_lines.append(".byte " + ",".join(str(b) for b in body[k:k + 24]))
    if data_lines:
        lines += [".pushsection .rodata"] + data_lines + [".popsection"]
    lines += [".pushsection .data.rel.ro", ".balign 8"]
    for name, label in slots.items():
        if name in weak_undefined:  # a function a copy may define (zero where none does)
            lines.append(".weak %s" % name)
        lines.append("%s: .quad %s" % (label, name))
    lines.append(".popsection")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cc", default="gcc")
    parser.add_argument("--output", default=OUT)
    opts = parser.parse_args()
    crc, text = runtime_text()
    with tempfile.TemporaryDirectory() as work:
        obj = os.path.join(work, "runtime.o")
        subprocess.run([opts.cc] + CFLAGS + ["-c", "-o", obj, "-"], input=text.encode(), check=True)
        with open(obj, "rb") as f:
            elf = Elf(f.read())
    lines = directives(elf)
    # The first copy in an assembler input defines the functions.
    lines = [".ifndef vrn_write_counts"] + lines + [".endif"]
    statements, chunk = [], ""
    for line in lines:
        if chunk and len(chunk) + len(line) + 2 > CHUNK:
            statements.append('__asm__("%s");' % chunk)
            chunk = ""
        chunk += line + "\\n"
    statements.append('__asm__("%s");' % chunk)
    version = subprocess.run([opts.cc, "--version"], stdout=subprocess.PIPE, text=True).stdout.split("\n")[0]
    with open(opts.output, "w") as f:
        functions = text.find("/* The registry and the writer. */")
        tail = text.rfind("#ifdef __cplusplus")
        if functions < 0 or tail < functions:
            sys.exit("the runtime's text lacks its functions' first line or its tail")
        f.write("%d %d %d written by util/vrn_runtime_blob.py (%s) from vrn_kit_c_runtime.c; do not edit\n" %
                (crc, functions, tail, version))
        f.write("%s\n" % "\n".join(statements))
    print("%s: %d bytes of code, %d statements" % (opts.output, elf.sections[
        next(i for i, s in enumerate(elf.sections) if s["name"] == ".text")]["size"], len(statements)))


if __name__ == "__main__":
    main()
