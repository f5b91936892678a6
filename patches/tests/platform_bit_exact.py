#!/usr/bin/env python3
"""Every patch library gives the same samples and messages on the device as on x86-64.

Renders each libvorngen.*.so of a cross build (run through the emulator) and of a native build
of the same sources with the same inputs: an impulse, noise and a sine, a few MIDI notes, and
every parameter moved away from its default twice during the render (fused and separate
multiply-adds agree at many settings, so the defaults alone prove little), and the clock that
seeds the noise generators fixed (VORN_HOST_CLOCK). The samples of the two WAV files (64-bit
floats) and the full message traces must be identical, bit for bit and line for line.

    platform_bit_exact.py --reference NATIVE_BUILD --build CROSS_BUILD --emulator qemu-aarch64

The same comparison checks the x86-64 builds of the hottest loops against each other: the native
build twice, once run on an emulated processor that picks another build of those loops
(`--emulator "qemu-x86_64 -cpu Haswell"`: AVX2 and FMA, no AVX-512).

Exits 77 (a skip) when NATIVE_BUILD holds no stand-in runner to compare with.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

SECONDS = 1.5
SIGNALS = ["impulse", "noise:7", "sine:440:0.5"]
# Normalized values each parameter moves to, and when (ms). Two values: at most one of them
# can be a parameter's default.
MOVES = [(0.23, 300.0), (0.81, 850.0)]
# Note on/off pairs (key, on ms, off ms), for libraries with a MIDI input.
NOTES = [(60, 100.0, 400.0), (64, 500.0, 700.0), (67, 600.0, 1100.0), (48, 1200.0, 1400.0)]
SKIP = 77


def host_path(build: Path) -> Path:
    return build / "patches" / "host" / "vorn-host"


def run(command, cwd):
    # The libraries seed their noise generators from clock(): vorn-host answers a fixed value.
    env = dict(os.environ, VORN_HOST_CLOCK="1000")
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, command))} failed ({result.returncode}):\n"
                           f"{result.stdout}{result.stderr}")
    return result.stdout


def parameters_and_midi(info: str):
    """Parameter ids and whether the library takes MIDI, from `vorn-host info`."""
    ids = re.findall(r"^param \d+ (\S+)", info, re.MULTILINE)
    midi = re.search(r"midi in (\d+)", info)
    return ids, bool(midi and int(midi.group(1)) > 0)


def render_arguments(signal, ids, midi, output_flags):
    args = ["render", None, "--signal", signal, "--seconds", str(SECONDS), "--out", "out.wav"]
    args += output_flags
    for value, ms in MOVES:
        for pid in ids:
            args += ["--normalized", f"{pid}={value}@{ms}"]
    if midi:
        for key, on, off in NOTES:
            args += ["--midi", f"90,{key:x},64@{on}", "--midi", f"80,{key:x},0@{off}"]
    return args


def wav_samples(path: Path):
    """(format fields, sample bytes) of a WAV file: its fmt and data chunks, nothing else."""
    data = path.read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise RuntimeError(f"{path} is not a WAV file")
    chunks, at = {}, 12
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        chunks.setdefault(name, data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    fmt = struct.unpack_from("<HHIIHH", chunks[b"fmt "])
    return fmt, chunks[b"data"]


def first_difference(a: bytes, b: bytes, fmt):
    channels, bits = fmt[1], fmt[5]
    width = bits // 8
    code = {4: "<f", 8: "<d"}.get(width)
    for i in range(0, min(len(a), len(b)), width):
        if a[i:i + width] != b[i:i + width]:
            frame, channel = divmod(i // width, channels)
            values = (struct.unpack_from(code, a, i)[0], struct.unpack_from(code, b, i)[0]) \
                if code else (a[i:i + width].hex(), b[i:i + width].hex())
            return f"frame {frame} channel {channel}: {values[0]!r} native, {values[1]!r} emulated"
    return f"lengths {len(a)} and {len(b)} bytes"


def first_line_difference(a: str, b: str):
    la, lb = a.splitlines(), b.splitlines()
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return f"line {i + 1}:\n  native:   {x}\n  emulated: {y}"
    return f"{len(la)} and {len(lb)} lines"


def peak(samples: bytes, fmt):
    code = {32: "f", 64: "d"}.get(fmt[5])
    if not code or not samples:
        return 0.0
    values = struct.unpack(f"<{len(samples) // (fmt[5] // 8)}{code}", samples)
    return max(abs(v) for v in values)


def cpu_has_fma():
    """False on an x86-64 processor without FMA (the C library then takes other code paths)."""
    try:
        flags = next((line for line in Path("/proc/cpuinfo").read_text().splitlines()
                      if line.startswith("flags")), "")
    except OSError:
        return True
    return not flags or "fma" in flags.split()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reference", default="", help="native build folder")
    parser.add_argument("--build", type=Path, required=True, help="cross build folder")
    parser.add_argument("--emulator", default="", help="runs the cross build's programs")
    parser.add_argument("--pending", action="append", default=[], metavar="NAME",
                        help="a library (part of its file name) known to differ, reported "
                             "but not failed until it is mended")
    o = parser.parse_args()

    o.reference = Path(o.reference).resolve() if o.reference else None
    o.build = o.build.resolve()
    native_host, cross_host = host_path(o.reference or Path("/nonexistent")), host_path(o.build)
    if not o.reference or not os.access(native_host, os.X_OK):
        print(f"SKIP: no native build to compare with ({o.reference or 'none given'}); build one "
              "from the same sources with scripts/build and configure this tree with "
              f"-DVORN_REFERENCE_BUILD=<its folder>")
        return SKIP
    libraries = sorted((o.build / "patches").glob("libvorngen.*.so"))
    if not libraries:
        print(f"no patch library in {o.build / 'patches'}")
        return 1
    emulator = o.emulator.split() if o.emulator else []
    help_text = run([native_host, "render", "--help"], cwd=".")
    output_flags = ["--trace"] if "--trace" in help_text else []
    # 64-bit samples where the host writes them: 32-bit ones would hide most last-bit differences.
    output_flags += ["--double"] if "--double" in help_text else []

    failures = 0
    with tempfile.TemporaryDirectory(prefix="vorn-bit-exact-") as work:
        for library in libraries:
            reference = o.reference / "patches" / library.name
            if not reference.exists():
                print(f"FAIL {library.name}: not in the native build {o.reference}")
                failures += 1
                continue
            ids, midi = parameters_and_midi(run([native_host, "info", reference], cwd=work))
            for signal in SIGNALS:
                args = render_arguments(signal, ids, midi, output_flags)
                outputs = []
                for side, command in (("native", [native_host]), ("emulated", emulator + [cross_host])):
                    folder = Path(work) / side
                    folder.mkdir(exist_ok=True)
                    lib = reference if side == "native" else library
                    text = run(command + [args[0], lib] + args[2:], cwd=folder)
                    outputs.append((text, wav_samples(folder / "out.wav")))
                (text_a, (fmt_a, samples_a)), (text_b, (fmt_b, samples_b)) = outputs
                what = f"{library.name} {signal}, {len(ids)} parameters moved" + \
                       (", notes" if midi else "")
                pending = any(name in library.name for name in o.pending)
                verdict = "KNOWN DIFFERENCE, to be mended:" if pending else "FAIL"
                if fmt_a != fmt_b or samples_a != samples_b:
                    print(f"{verdict} {what}: samples differ at "
                          f"{first_difference(samples_a, samples_b, fmt_a)}")
                    failures += not pending
                elif text_a != text_b:
                    print(f"{verdict} {what}: messages differ at "
                          f"{first_line_difference(text_a, text_b)}")
                    failures += not pending
                else:
                    print(f"same {what}: {len(samples_a)} sample bytes, peak "
                          f"{peak(samples_a, fmt_a):.6g}, {len(text_a.splitlines())} message lines")
    print(f"{len(libraries)} libraries, {failures} differences")
    if failures and not cpu_has_fma():
        print("note: this x86-64 processor has no FMA instructions, so its C library computes "
              "sin, cos, exp, log and pow without them and differs from aarch64's in the last "
              "bit now and then; compare on a processor with FMA")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
