#!/usr/bin/env python3
"""The authors' kit stands on its own.

Usage: kit_test.py SOURCE_DIR WIN32_TREE NATIVE_TREE WORK_DIR

Lays the kit out as `make release` does (scripts/stage-kit.sh from scripts/kit-files.txt), zips it with
scripts/make-kit.py twice, in two time zones, and unpacks it into an empty folder. Then checks:
  - the zip holds one folder with exactly the listed files and SHA256SUMS, whose sums hold;
  - both zips are the same bytes, every entry carries SOURCE_DATE_EPOCH and a fixed mode;
  - each program is what the list says: a stripped 32-bit Windows program (PE, i386) or a stripped
    64-bit Linux program (ELF, x86-64);
  - every Markdown file of the kit names only what the kit holds: its links and pictures lead to files
    of the kit (and to headings that exist), the paths and file names in its code lead to kit files,
    and every command it shows starts a kit program or one of the few system commands below.
Before that, the guide check and the program check are shown faults of each kind that they must find.
Only the files are read; nothing is run, so the check needs no Wine and no 32-bit kernel.
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import time
import zipfile

# Names that the guide may write like files although the kit has no such file: the author's own
# files and the program under another name. Keep this short: a name here is one the test cannot check.
NOT_KIT_FILES = {
    "Start.exe", "Start.ini",   # Setup.exe renamed, and the configuration it then reads
    "CustomCode.txt",           # a file the program ignores, named to say so
    "try.pas", "cad.txt", "cad.reg",  # the author's own files in the guide's examples
    "medium.iso",               # the disc image an author makes
}

# Commands that are not the kit's: the system's, which the guide tells authors to use.
SYSTEM_COMMANDS = {"wine", "sudo", "sha256sum", "certutil", "fc-list", "mkdir", "md", "cp", "copy", "cd", "apt-get",
                   "oscdimg"}

# Words that open script code in the guide's code spans (`try ... except ... end`), which are not
# commands; script code with parentheses or semicolons is never taken for a command anyway.
SCRIPT_WORDS = {"try", "array", "case", "if", "not", "var"}

FILE_NAME = re.compile(r"^[\w.-]+\.(exe|ini|md|sh|txt|pas|reg|png|jpg|gif|svg|zip|py|iso|html|pdf)$", re.I)
COMMAND_WORD = re.compile(r"^[a-z][a-z0-9_.-]*$")
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
PROMPT = re.compile(r"^(?:\$ |> |[A-Za-z]:\\[^>]*> )")

failures = []


def fail(message):
    failures.append(message)


def kit_list(source):
    """(name, kind) for each line of scripts/kit-files.txt; kind is win32, native or file."""
    entries = []
    with open(os.path.join(source, "scripts", "kit-files.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            name, origin = line.split()
            kind = origin.split(":", 1)[0] if ":" in origin else "file"
            entries.append((name, kind))
    return entries


def make_kit(source, win32, native, work, stamp):
    stage = os.path.join(work, "stage")
    if subprocess.run(["sh", os.path.join(source, "scripts", "stage-kit.sh"), stage, win32, native]).returncode:
        sys.exit("FAIL: the kit could not be laid out (the native and win32 trees need their programs built)")
    names = [name for name, _ in kit_list(source)]
    zips = []
    for zone in ("UTC", "Pacific/Kiritimati"):
        output = os.path.join(work, f"kit-{len(zips)}.zip")
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(stamp), TZ=zone)
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-kit.py"), output, "setup-medium-kit-test"]
                       + [f"{n}={os.path.join(stage, n)}" for n in names], check=True, env=env)
        zips.append(output)
    return zips


def check_zip(zips, entries, stamp):
    with open(zips[0], "rb") as a, open(zips[1], "rb") as b:
        if a.read() != b.read():
            fail("two zips of the same files differ (made in different time zones)")
    expected = {f"setup-medium-kit-test/{n}" for n, _ in entries} | {"setup-medium-kit-test/SHA256SUMS"}
    with zipfile.ZipFile(zips[0]) as kit:
        infos = kit.infolist()
    names = [i.filename for i in infos]
    if names != sorted(names):
        fail("the zip's entries are not sorted")
    for missing in sorted(expected - set(names)):
        fail(f"the zip lacks {missing}")
    for extra in sorted(set(names) - expected):
        fail(f"the zip holds {extra}, which scripts/kit-files.txt does not list")
    kinds = dict(entries)
    with zipfile.ZipFile(zips[0]) as kit:
        for info in infos:
            name = info.filename.split("/", 1)[1]
            if info.date_time != tuple(time.gmtime(stamp)[:6]):
                fail(f"{name} is dated {info.date_time}, not SOURCE_DATE_EPOCH")
            # Programs and scripts (such as a shell script for authors) must run once unpacked.
            runs = kinds.get(name) in ("win32", "native") or kit.read(info).startswith(b"#!")
            mode = (info.external_attr >> 16) & 0o777
            if mode != (0o755 if runs else 0o644):
                fail(f"{name} has mode {mode:o}")


def check_sums(kit):
    listed = {}
    with open(os.path.join(kit, "SHA256SUMS"), encoding="utf-8") as f:
        for line in f:
            digest, name = line.rstrip("\n").split("  ", 1)
            listed[name] = digest
    for root, _, files in os.walk(kit):
        for file in files:
            name = os.path.relpath(os.path.join(root, file), kit).replace(os.sep, "/")
            if name == "SHA256SUMS":
                continue
            with open(os.path.join(root, file), "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            if listed.pop(name, None) != digest:
                fail(f"SHA256SUMS does not hold the sum of {name}")
    for name in listed:
        fail(f"SHA256SUMS names {name}, which the kit lacks")


def check_program(path, name, kind):
    with open(path, "rb") as f:
        data = f.read()
    if kind == "win32":
        if not name.endswith(".exe") or data[:2] != b"MZ":
            fail(f"{name}: not a Windows program (.exe, MZ)")
            return
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        machine, sections, _, symbol_table, symbols, optional_size = struct.unpack_from("<HHIIIH", data, pe + 4)
        magic = struct.unpack_from("<H", data, pe + 24)[0]
        if data[pe:pe + 4] != b"PE\0\0" or machine != 0x14C or magic != 0x10B:
            fail(f"{name}: not a 32-bit x86 Windows program (machine {machine:#x}, optional header {magic:#x})")
        # Names longer than eight characters (.debug_info, .eh_frame) stand in the string table, after
        # the symbols, and the section table says "/offset".
        first = pe + 24 + optional_size
        strings = symbol_table + 18 * symbols
        section_names = []
        for i in range(sections):
            short = data[first + 40 * i:first + 40 * i + 8].rstrip(b"\0")
            if short.startswith(b"/") and symbol_table:
                at = strings + int(short[1:])
                short = data[at:data.index(b"\0", at)]
            section_names.append(short)
        if symbols != 0 or any(n.startswith(b".debug") for n in section_names):
            fail(f"{name}: not stripped (it has symbols or debug records)")
    else:
        if name.endswith(".exe") or data[:4] != b"\x7fELF":
            fail(f"{name}: not a Linux program (ELF)")
            return
        machine = struct.unpack_from("<H", data, 18)[0]
        if data[4] != 2 or machine != 62:
            fail(f"{name}: not a 64-bit x86-64 Linux program (class {data[4]}, machine {machine})")
        section_names = elf_section_names(data)
        if ".symtab" in section_names or any(s.startswith(".debug") for s in section_names):
            fail(f"{name}: not stripped (it has a symbol table or debug records)")


def elf_section_names(data):
    shoff = struct.unpack_from("<Q", data, 0x28)[0]
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    headers = [struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize) for i in range(shnum)]
    strings = headers[shstrndx][4]
    return {data[strings + h[0]:data.index(b"\0", strings + h[0])].decode() for h in headers}


def is_script(path):
    if not os.path.isfile(path):
        return False
    with open(path, "rb") as f:
        return f.read(2) == b"#!"


def slug(heading, seen):
    """The anchor that a Markdown renderer gives a heading (GitHub's rule)."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower().replace("`", ""))
    base = text.replace(" ", "-")
    count = seen.get(base, 0)
    seen[base] = count + 1
    return base if count == 0 else f"{base}-{count}"


def split_markdown(text):
    """The prose lines, and the code blocks as (language, lines), of a Markdown text."""
    prose, blocks = [], []
    lines = text.splitlines()
    indent_of = lambda line: len(line) - len(line.lstrip(" "))
    content = 0  # where the text of the list item that the lines belong to starts (0: no list)
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^\s*(```+|~~~+)\s*(\w*)", line)
        if fence:
            end = i + 1
            while end < len(lines) and not lines[end].strip().startswith(fence.group(1)):
                end += 1
            blocks.append((fence.group(2), lines[i + 1:end]))
            i = end + 1
            continue
        # Indented code: four blanks beyond the text of the list item it stands in, after a blank line.
        code = content + 4
        if indent_of(line) >= code and line.strip() and (i == 0 or not lines[i - 1].strip()):
            block = []
            while i < len(lines) and (indent_of(lines[i]) >= code or not lines[i].strip()):
                block.append(lines[i][code:])
                i += 1
            blocks.append(("", block))
            continue
        item = re.match(r"^(\s*(?:[-*]|\d+\.) )", line)
        if item:
            content = len(item.group(1))
        elif line.strip() and indent_of(line) < content:
            content = 0
        prose.append(line)
        i += 1
    return prose, blocks


def headings_of(path):
    with open(path, encoding="utf-8") as f:
        prose, _ = split_markdown(f.read())
    seen = {}
    return {slug(m.group(1), seen) for m in (re.match(r"^#{1,6}\s+(.*)$", l) for l in prose) if m}


class KitNames:
    """What an unpacked kit holds: its files, their folders, and what runs (programs and scripts)."""

    def __init__(self, kit, entries):
        self.files = {name for name, _ in entries} | {"SHA256SUMS"}
        self.base_names = {n.rsplit("/", 1)[-1] for n in self.files}
        self.folders = {n.rsplit("/", i)[0] for n in self.files for i in range(1, n.count("/") + 1)}
        self.programs = {n for n, kind in entries if kind in ("win32", "native") or is_script(os.path.join(kit, n))}

    def has_path(self, path):
        path = path[2:] if path.startswith("./") else path
        path = path.rstrip("/")
        return path in self.files or path in self.folders

    def is_program(self, word):
        word = re.sub(r"^\.[/\\]", "", word)
        return word in self.programs


def path_like(token):
    """Whether a word of the guide names a file or folder of the kit: a relative path with forward
    slashes, or a file name with an extension. Windows paths (backslashes) and absolute, home-relative
    or placeholder paths name the author's machine or medium, not the kit."""
    token = re.sub(r"(:\d+)+$", "", token.strip("\"'").rstrip(",;:.)"))  # a report's FILE:LINE:COLUMN
    if not token or re.search(r"[\\%<>*=(\[$'\"|]|://", token) or re.match(r"^([/~\-]|[A-Za-z]:|\.\.)", token):
        return None
    if "/" in token or FILE_NAME.match(token):
        return token
    return None


def check_word(names, where, token):
    # A Windows path is the medium's, except one that starts in a folder of the kit (a command run in
    # the kit's folder on Windows): that one must lead to a kit file.
    windows = re.match(r"^([\w.-]+)((\\[\w.-]+)+)\\?[,;:.)]*$", token)
    if windows and windows.group(1) in names.folders:
        if not names.has_path((windows.group(1) + windows.group(2)).replace("\\", "/")):
            fail(f"{where}: names {token}, which the kit lacks")
        return
    path = path_like(token)
    if path is None:
        return
    if "/" in path:
        if not names.has_path(path):
            fail(f"{where}: names {path}, which the kit lacks")
    elif path not in names.base_names and path not in NOT_KIT_FILES:
        fail(f"{where}: names {path}, which the kit lacks")


def check_command(names, where, words):
    while words and re.match(r"^[A-Z_][A-Z0-9_]*=", words[0]):
        words = words[1:]  # the command's environment, such as WINEDEBUG=-all
    if not words:
        return
    first = re.split(r"[\\/]", words[0])[-1] if re.match(r"^([A-Za-z]:)?\\", words[0]) else words[0]
    if names.is_program(first) or first in SYSTEM_COMMANDS:
        return
    fail(f"{where}: the command {' '.join(words)} starts {first}, which is neither in the kit nor a system command")


def check_markdown(names, kit, name):
    path = os.path.join(kit, name)
    with open(path, encoding="utf-8") as f:
        prose, blocks = split_markdown(f.read())
    folder = os.path.dirname(name)
    # Paragraphs rather than lines, since a code span or a link may go on in the next line.
    paragraphs = [" ".join(p.split("\n")) for p in "\n".join(prose).split("\n\n")]
    for line in paragraphs:
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target):
                continue  # a web address or mail
            file, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(folder, file)).replace(os.sep, "/") if file else name
            if resolved.startswith("../") or not names.has_path(resolved):
                fail(f"{name}: the link or picture {target} leads outside the kit or to nothing")
                continue
            if anchor and (not resolved.endswith(".md") or anchor not in headings_of(os.path.join(kit, resolved))):
                fail(f"{name}: the link {target} names a heading that {resolved} lacks")
        for span in re.findall(r"`([^`]+)`", line):
            words = span.split()
            if not words:
                continue
            if len(words) == 1:
                check_word(names, name, words[0])
                continue
            # A span of several words is a command when it starts with a program-like word that is no
            # script word and holds no parenthesis or semicolon, which script code and quoted messages
            # do; each of its words may name a kit file.
            first = re.sub(r"^\.[/\\]", "", words[0])
            if COMMAND_WORD.match(first) and first not in SCRIPT_WORDS and not re.search(r"[();]", span):
                check_command(names, name, words)
                for word in words[1:]:
                    check_word(names, name, word)
    for language, lines in blocks:
        if language in ("pascal", "ini"):
            continue
        for line in lines:
            prompt = PROMPT.match(line)
            words = line[prompt.end():].split() if prompt else line.split()
            if prompt:
                check_command(names, name, words)
            for word in words:
                check_word(names, name, word)


# The guide check itself, on a kit of psrun and docs/guide.md: whether each line, in a guide with the
# headings "Guide" and "First steps", is reported. A check that found nothing would pass any kit.
GUIDE_CASES = [
    ("`make demo` opens the demo medium", True),
    ("Run `scripts/install-deps.sh` first.", True),
    ("![The menu](screenshot.png)", True),
    ("[the template](../examples/template/Setup.ini)", True),
    ("[the checker](#checking-a-medium)", True),
    ("    $ build/win64/wine-run Setup.exe", True),
    ("`setupcheck.exe` checks a medium", True),
    ("[the first steps](#first-steps), [the guide](guide.md#guide)", False),
    ("`psrun --setup-prelude try.pas ListItem1OnClick`", False),
    ("    $ ./psrun --windows 64 try.pas Run", False),
    ("`if FileExists('CAD\\Setup.exe') then RunExe('x', WAIT_NONE)`", False),
    ("`wine reg add \"HKCU\\Software\\Wine\\Fonts\\Replacements\" /f`", False),
    ("Copy it to `D:\\Medium\\Setup.ini` or `~/medium/Setup.exe`.", False),
    ("    > D:\\Kit\\psrun --lang de try.pas Run", False),
    ("    > copy docs\\guide.md D:\\Medium", False),
    ("    > copy docs\\screenshot.png D:\\Medium", True),
    ("A click starts `CAD\\Setup.exe` on the medium.", False),
    ("The checker says `pl needs 1250 (Central European)`.", False),
    ("    docs/guide.md:5:1: note: a finding at a file of the kit", False),
    ("    docs/other.md:5:1: note: a finding at a file the kit lacks", True),
    ("A span that goes on in the next line, `make\ndemo`, is one span.", True),
]


def check_guide_check(work):
    kit = os.path.join(work, "guide-check")
    os.makedirs(os.path.join(kit, "docs"))
    entries = [("psrun", "native"), ("docs/guide.md", "file")]
    names = KitNames(kit, entries)
    found_wrongly = []
    for line, reported in GUIDE_CASES:
        with open(os.path.join(kit, "docs", "guide.md"), "w", encoding="utf-8") as f:
            f.write(f"# Guide\n\n## First steps\n\n{line}\n")
        before = len(failures)
        check_markdown(names, kit, "docs/guide.md")
        if (len(failures) > before) != reported:
            found_wrongly.append(f"the guide check {'missed' if reported else 'reported'}: {line} {failures[before:]}")
        del failures[before:]
    failures.extend(found_wrongly)


def check_program_check(win32, native):
    """The program check knows a program of the wrong kind or not stripped: the build trees' own
    programs, before the kit strips them, or named as the other kind."""
    cases = [
        (os.path.join(native, "tools", "psrun", "psrun"), "psrun", "native", "not stripped"),
        (os.path.join(native, "tools", "psrun", "psrun"), "psrun.exe", "win32", "not a Windows program"),
        (os.path.join(win32, "tools", "psrun", "psrun.exe"), "psrun", "native", "not a Linux program"),
    ]
    found_wrongly = []
    for path, name, kind, expected in cases:
        before = len(failures)
        check_program(path, name, kind)
        if not any(expected in message for message in failures[before:]):
            found_wrongly.append(f"the program check missed that {path} as {name} is {expected}: {failures[before:]}")
        del failures[before:]
    failures.extend(found_wrongly)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, win32, native, work = sys.argv[1:]
    stamp = 1700000000
    entries = kit_list(source)
    subprocess.run(["rm", "-rf", work], check=True)
    os.makedirs(work)
    check_guide_check(work)
    zips = make_kit(source, win32, native, work, stamp)
    check_program_check(win32, native)
    check_zip(zips, entries, stamp)

    unpacked = os.path.join(work, "unpacked")
    os.makedirs(unpacked)
    with zipfile.ZipFile(zips[0]) as kit_zip:
        kit_zip.extractall(unpacked)
    kit = os.path.join(unpacked, "setup-medium-kit-test")
    check_sums(kit)
    names = KitNames(kit, entries)
    for name, kind in entries:
        if kind in ("win32", "native"):
            check_program(os.path.join(kit, name), name, kind)
        elif name.endswith(".md"):
            check_markdown(names, kit, name)
    if not any(name.endswith(".md") for name, _ in entries):
        fail("the kit holds no guide (no Markdown file)")

    for message in failures:
        print(f"FAIL: {message}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print(f"the kit's {len(entries)} files are there, and its guides name nothing else")


if __name__ == "__main__":
    main()
