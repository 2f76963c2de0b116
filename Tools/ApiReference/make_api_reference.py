#!/usr/bin/env python3
"""Writes the scripting API reference, docs/ScriptingAPI.md.

    make_api_reference.py --build-dir build           rewrite docs/ScriptingAPI.md
    make_api_reference.py --build-dir build --check   write it into the build folder
                                                      and fail (exit 1, with a diff)
                                                      when the committed file differs

The signatures come from the built engine assembly (TorvuEngine.dll), listed by
TorvuApiReflect.exe under mono; the one-line comments from the comments just
above each declaration in Managed/TorvuEngine and above each row of the binding
tables in Runtime/Export/Bindings. `cmake --build build --target
UpdateScriptingApiReference` builds what this needs and runs it.
"""

import argparse
import difflib
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True

REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
COMMITTED = os.path.join("docs", "ScriptingAPI.md")
REFRESH_TARGET = "UpdateScriptingApiReference"
# Binding tables that describe no class of their own.
NON_CLASS_TABLES = ("Registrations.txt", "Types.txt", "Shortcuts.txt")


class ApiReferenceError(Exception):
    pass


# ----------------------------------------------------------------------------
# Comments


def _clean_comment_line(text):
    """A comment line's prose: doc tags dropped, cref names kept."""
    text = re.sub(r'<(?:see|seealso)\s+cref="(?:[A-Z]:)?([^"]*)"\s*/>', r"\1", text)
    text = re.sub(r'<(?:paramref|typeparamref)\s+name="([^"]*)"\s*/>', r"\1", text)
    text = re.sub(r"</?(?:summary|remarks|para|c|code|returns|value)\s*>", "", text)
    return text.strip()


def one_line(lines):
    """The comment's first paragraph as one line, or None."""
    words = []
    for line in lines:
        line = _clean_comment_line(line)
        if not line:
            if words:
                break
            continue
        words.append(line)
    if not words:
        return None
    text = " ".join(" ".join(words).split())
    text = first_sentence(text)
    return text[0].upper() + text[1:]


_ABBREVIATIONS = ("e.g.", "i.e.", "etc.", "vs.", "cf.")


def first_sentence(text):
    """Up to the end of the first sentence: a full stop, question or exclamation mark before a capital."""
    for match in re.finditer(r"[.!?](?=\s+[A-Z])", text):
        end = match.end()
        if not text[:end].lower().endswith(_ABBREVIATIONS):
            return text[:end]
    return text


# ----------------------------------------------------------------------------
# C# sources: the comment above each declaration

_PUNCTUATION = ("<<=", ">>=", "=>", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=", "/=",
                "%=", "&=", "|=", "^=", "??", "::", "->")


def _scan_csharp(text):
    """(tokens, comments): tokens as (text, line), comment-only lines as {line: text}.

    String and character literals become one "STR" token, so that braces and
    semicolons inside them do not count; preprocessor lines are skipped.
    """
    tokens = []
    comments = {}
    code_lines = set()
    i = 0
    line = 1
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if line_start and c == "#":
            while i < n and text[i] != "\n":
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            body = text[i + 2:end].lstrip("/")
            if line not in code_lines:
                comments[line] = body
            i = end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            block = text[i + 2:] if end < 0 else text[i + 2:end]
            only = line not in code_lines
            for offset, part in enumerate(block.split("\n")):
                part = part.strip()
                if part.startswith("*"):
                    part = part[1:]
                if only or offset > 0:
                    comments[line + offset] = part
            line += block.count("\n")
            i = n if end < 0 else end + 2
            continue
        code_lines.add(line)
        comments.pop(line, None)
        if c == '"' or (c in "@$" and i + 1 < n and text[i + 1] in '"@$'):
            start_line = line
            j = i
            verbatim = False
            while text[j] in "@$":
                verbatim = verbatim or text[j] == "@"
                j += 1
            j += 1
            while j < n:
                if text[j] == "\n":
                    line += 1
                if verbatim:
                    if text[j] == '"':
                        if j + 1 < n and text[j + 1] == '"':
                            j += 2
                            continue
                        break
                elif text[j] == "\\":
                    j += 2
                    continue
                elif text[j] == '"':
                    break
                j += 1
            tokens.append(("STR", start_line))
            i = j + 1
            continue
        if c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            tokens.append(("STR", line))
            i = j + 1
            continue
        if c.isalnum() or c == "_" or c == "@":
            j = i + 1
            while j < n and (text[j].isalnum() or text[j] in "_."):
                # Numbers keep their points; names end at a dot.
                if text[j] == "." and not c.isdigit():
                    break
                j += 1
            word = text[i:j]
            tokens.append((word[1:] if word.startswith("@") and len(word) > 1 else word, line))
            i = j
            continue
        for p in _PUNCTUATION:
            if text.startswith(p, i):
                tokens.append((p, line))
                i += len(p)
                break
        else:
            tokens.append((c, line))
            i += 1
    return tokens, comments


_OPENERS = {"(": ")", "[": "]", "{": "}"}


def _skip_group(tokens, i):
    """Index just past the bracketed group starting at tokens[i]."""
    depth = 0
    while i < len(tokens):
        t = tokens[i][0]
        if t in _OPENERS:
            depth += 1
        elif t in (")", "]", "}"):
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def _split_top(tokens, separator=","):
    """Splits a token list at separators outside brackets and generic angles."""
    parts = [[]]
    depth = 0
    for t in tokens:
        if t[0] in ("(", "[", "{", "<"):
            depth += 1
        elif t[0] in (")", "]", "}", ">"):
            depth -= 1
        elif t[0] == ">>":
            depth -= 2
        if t[0] == separator and depth == 0:
            parts.append([])
        else:
            parts[-1].append(t)
    return [p for p in parts if p]


def _is_name(word):
    return re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", word) is not None


def _parameter_names(group):
    """The parameter names of a parenthesised or bracketed token group."""
    names = []
    for part in _split_top(group[1:-1]):
        # A default value follows the name.
        for k, t in enumerate(part):
            if t[0] == "=":
                part = part[:k]
                break
        words = [t[0] for t in part if _is_name(t[0])]
        if words:
            names.append(words[-1])
    return tuple(names)


_TYPE_KEYWORDS = ("class", "struct", "interface", "enum")


class SourceDeclarations:
    """Declarations found in the sources: {(type path, name, parameter names): comment}."""

    def __init__(self):
        self.members = {}
        self.types = {}
        self.declared = set()

    def add_file(self, path, text):
        tokens, comments = _scan_csharp(text)
        self._walk(tokens, comments, os.path.basename(path))

    def _comment_above(self, comments, line):
        lines = []
        line -= 1
        while line in comments:
            lines.insert(0, comments[line])
            line -= 1
        return one_line(lines)

    def _comment_for(self, comments, head):
        # Attributes stand between a comment and what it describes.
        k = 0
        while k < len(head) and head[k][0] == "[":
            k = _skip_group(head, k)
        first = self._comment_above(comments, head[0][1])
        if k < len(head) and head[k][1] != head[0][1]:
            return self._comment_above(comments, head[k][1]) or first
        return first

    def _record_type(self, path, comment, file_name):
        self.declared.add((path, None, None))
        if comment:
            # The file named after the type says best what the type is.
            preferred = file_name.split(".")[0] == path.split(".")[-1]
            known = self.types.get(path)
            if known is None or (preferred and not known[1]):
                self.types[path] = (comment, preferred)

    def _record_member(self, path, name, parameters, comment):
        key = (path, name, parameters)
        self.declared.add(key)
        if comment and key not in self.members:
            self.members[key] = comment

    def _walk(self, tokens, comments, file_name):
        stack = []  # (kind, path): "namespace", "type" or "enum"
        head = []
        i = 0
        n = len(tokens)
        while i < n:
            t = tokens[i][0]
            scope, path = stack[-1] if stack else ("namespace", "")
            if scope == "enum":
                # Members separated by commas up to the closing brace.
                j = i
                item = []
                while j < n and tokens[j][0] not in (",", "}"):
                    if tokens[j][0] in _OPENERS:
                        k = _skip_group(tokens, j)
                        item.extend(tokens[j:k])
                        j = k
                        continue
                    item.append(tokens[j])
                    j += 1
                if item:
                    k = 0
                    while k < len(item) and item[k][0] == "[":
                        k = _skip_group(item, k)
                    if k < len(item) and _is_name(item[k][0]):
                        self._record_member(path, item[k][0], (), self._comment_for(comments, item))
                if j < n and tokens[j][0] == "}":
                    stack.pop()
                i = j + 1
                continue
            if t in ("(", "["):
                k = _skip_group(tokens, i)
                head.extend(tokens[i:k])
                i = k
                continue
            if t == ";":
                if head:
                    self._declaration(head, path, scope, comments, file_name)
                head = []
                i += 1
                continue
            if t in ("=", "=>") and scope == "type":
                if head:
                    self._declaration(head, path, scope, comments, file_name)
                head = []
                # The initializer or body runs to the semicolon.
                while i < n and tokens[i][0] != ";":
                    i = _skip_group(tokens, i) if tokens[i][0] in _OPENERS else i + 1
                i += 1
                continue
            if t == "{":
                kind, name = self._type_of(head)
                if kind is not None:
                    type_path = path + "." + name if path else name
                    self._record_type(type_path, self._comment_for(comments, head), file_name)
                    stack.append(("enum" if kind == "enum" else "type", type_path))
                    i += 1
                elif head and head[0][0] == "namespace":
                    stack.append(("namespace", path))
                    i += 1
                else:
                    if head and scope == "type":
                        self._declaration(head, path, scope, comments, file_name)
                    i = _skip_group(tokens, i)
                    # A property's initializer follows its accessors.
                    if i < n and tokens[i][0] == "=":
                        while i < n and tokens[i][0] != ";":
                            i = _skip_group(tokens, i) if tokens[i][0] in _OPENERS else i + 1
                        i += 1
                head = []
                continue
            if t == "}":
                if stack:
                    stack.pop()
                head = []
                i += 1
                continue
            head.append(tokens[i])
            i += 1

    @staticmethod
    def _type_of(head):
        for k, t in enumerate(head):
            if t[0] == "(":
                return None, None
            if t[0] in _TYPE_KEYWORDS and k + 1 < len(head) and _is_name(head[k + 1][0]):
                return t[0], head[k + 1][0]
        return None, None

    def _declaration(self, head, path, scope, comments, file_name):
        if scope != "type" and not any(t[0] == "delegate" for t in head):
            return
        words = [t[0] for t in head]
        comment = self._comment_for(comments, head)
        if "delegate" in words:
            k = words.index("delegate")
            paren = words.index("(", k) if "(" in words[k:] else len(words)
            names = [w for w in words[k:paren] if _is_name(w)]
            if names:
                name = names[-1]
                self._record_type(path + "." + name if path else name, comment, file_name)
            return
        # Skip leading attributes.
        k = 0
        while k < len(head) and head[k][0] == "[":
            k = _skip_group(head, k)
        body = head[k:]
        words = [t[0] for t in body]
        if "(" in words:
            p = words.index("(")
            group = body[p:_skip_group(body, p)]
            before = words[:p]
            if before and before[-1] == ">":
                depth = 0
                for q in range(len(before) - 1, -1, -1):
                    depth += {">": 1, ">>": 2, "<": -1}.get(before[q], 0)
                    if depth == 0:
                        before = before[:q]
                        break
            if not before:
                return
            if "operator" in before:
                o = before.index("operator")
                if o > 0 and before[o - 1] in ("implicit", "explicit"):
                    name = before[o - 1] + " operator"
                else:
                    name = "operator " + "".join(before[o + 1:])
            else:
                name = before[-1]
                if len(before) > 1 and before[-2] in ("~", "."):
                    return
            self._record_member(path, name, _parameter_names(group), comment)
            return
        if "this" in words:
            t = words.index("this")
            if t + 1 < len(words) and words[t + 1] == "[":
                group = body[t + 1:_skip_group(body, t + 1)]
                self._record_member(path, "this", _parameter_names(group), comment)
                return
        # Fields (possibly several), properties and events.
        for part in _split_top(body):
            names = [t[0] for t in part if _is_name(t[0])]
            if names:
                self._record_member(path, names[-1], (), comment)


def read_sources(folder):
    declarations = SourceDeclarations()
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(".cs"):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8-sig") as handle:
                    declarations.add_file(path, handle.read())
    return declarations


# ----------------------------------------------------------------------------
# Binding tables: the comment above each row


class TableComments:
    """Comments of the binding tables: {(class, name, parameter names): comment}."""

    def __init__(self):
        self.members = {}
        self.types = {}
        self.shortcuts = []

    def add_table(self, text):
        pending = []
        class_name = None
        for raw in text.splitlines():
            line = raw.strip()
            if not line:
                pending = []
                continue
            if line.startswith("#"):
                pending.append(line[1:])
                continue
            row, _, trailing = line.partition(" #")
            words = row.split()
            comment = one_line(pending) or one_line([trailing])
            pending = []
            if words[0] == "class" and len(words) > 1:
                class_name = words[1]
                if comment:
                    # "TorvuEngine.Transform: place, turn and scale, ..."
                    comment = re.sub(r"^TorvuEngine\.%s:\s*" % re.escape(class_name), "", comment, flags=re.I)
                    self.types[class_name] = comment[0].upper() + comment[1:]
                continue
            if class_name is None or not comment:
                continue
            if words[0] == "property":
                names = [w for w in words[1:] if not w.startswith(("get=", "set="))]
                if names:
                    self.members.setdefault((class_name, names[-1], ()), comment)
            elif words[0] == "method":
                match = re.search(r"(\w+)\s*\(([^)]*)\)", row)
                if match:
                    key = (class_name, match.group(1), _table_parameter_names(match.group(2)))
                    self.members.setdefault(key, comment)
            elif words[0].startswith("constructor"):
                match = re.search(r"\(([^)]*)\)", row)
                names = _table_parameter_names(match.group(1)) if match else ()
                self.members.setdefault((class_name, class_name, names), comment)

    def add_shortcuts(self, text):
        for raw in text.splitlines():
            words = raw.split("#")[0].split()
            if len(words) >= 2:
                self.shortcuts.append((words[0], words[1]))


def _table_parameter_names(text):
    names = []
    for part in text.split(","):
        part = part.split("=")[0].split()
        if part:
            names.append(part[-1])
    return tuple(names)


def read_tables(folder):
    tables = TableComments()
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as handle:
            text = handle.read()
        if name == "Shortcuts.txt":
            tables.add_shortcuts(text)
        elif name not in NON_CLASS_TABLES:
            tables.add_table(text)
    return tables


# ----------------------------------------------------------------------------
# The assembly's surface


class Member:
    def __init__(self, kind, name, parameters, order, signature):
        self.kind = kind
        self.name = name
        self.parameters = parameters
        self.order = order
        self.signature = signature


class TypeEntry:
    def __init__(self, path, kind, declaration):
        self.path = path
        self.kind = kind
        self.declaration = declaration
        self.members = []


def parse_listing(text):
    """Types in the reflector's order (by path), from its records."""
    types = []
    by_path = {}
    for number, line in enumerate(text.splitlines(), 1):
        if not line:
            continue
        fields = line.split("\t")
        if fields[0] == "type" and len(fields) == 4:
            entry = TypeEntry(fields[1], fields[2], fields[3])
            types.append(entry)
            by_path[entry.path] = entry
        elif fields[0] == "member" and len(fields) == 7 and fields[1] in by_path:
            parameters = tuple(fields[4].split(",")) if fields[4] else ()
            by_path[fields[1]].members.append(Member(fields[2], fields[3], parameters, int(fields[5]), fields[6]))
        else:
            raise ApiReferenceError("the reflector's line %d is not a record: %r" % (number, line[:80]))
    if not types:
        raise ApiReferenceError("the reflector listed no public type")
    return types


def list_assembly(assembly, reflector, mono):
    for path, what in ((assembly, "the engine assembly"), (reflector, "the reflector")):
        if not os.path.isfile(path):
            raise ApiReferenceError("%s %s is missing: build it first (cmake --build <build> --target %s)"
                                 % (what, path, REFRESH_TARGET))
    result = subprocess.run([mono, reflector, assembly], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise ApiReferenceError("%s failed (exit %d): %s" % (os.path.basename(reflector), result.returncode,
                                                          result.stderr.decode("utf-8", "replace").strip()))
    return result.stdout.decode("utf-8")


# ----------------------------------------------------------------------------
# Joining and writing

_KIND_SECTIONS = (
    ("constant", "Constants"),
    ("field", "Fields"),
    ("constructor", "Constructors"),
    ("property", "Properties"),
    ("method", "Methods"),
    ("event", "Events"),
)


def _is_subsequence(short, long):
    it = iter(long)
    return all(name in it for name in short)


def member_comment(path, member, sources, tables):
    """The member's own comment, else the one of the single longer overload that has one."""
    key = (path, member.name, member.parameters)
    class_name = path.split(".")[-1]
    table_key = (class_name, member.name, member.parameters)
    if key in sources.members:
        return sources.members[key]
    if table_key in tables.members:
        return tables.members[table_key]
    for found, owner in ((sources.members, path), (tables.members, class_name)):
        candidates = {comment for (p, name, parameters), comment in found.items()
                      if member.parameters and p == owner and name == member.name
                      and len(parameters) > len(member.parameters)
                      and _is_subsequence(member.parameters, parameters)}
        if len(candidates) == 1:
            return candidates.pop()
    if member.kind == "property" and not member.parameters and class_name in ("GameObject", "Component"):
        for property_name, component in tables.shortcuts:
            if property_name == member.name:
                if class_name == "GameObject":
                    return "The game object's `%s` component." % component
                return "The `%s` component of the game object this component is attached to." % component
    return None


def _anchor(title, used):
    anchor = re.sub(r"[^a-z0-9 _-]", "", title.lower()).replace(" ", "-")
    base = anchor
    count = 1
    while anchor in used:
        anchor = "%s-%d" % (base, count)
        count += 1
    used.add(anchor)
    return anchor


def _prose(text):
    # Angle brackets would read as HTML.
    return text.replace("<", "\\<").replace(">", "\\>")


def _code(text):
    ticks = "``" if "`" in text else "`"
    pad = " " if "`" in text else ""
    return "%s%s%s%s%s" % (ticks, pad, text, pad, ticks)


def write_markdown(types, sources, tables):
    out = []
    out.append("# Scripting API reference\n")
    out.append("\n")
    out.append("<!-- Generated by Tools/ApiReference/make_api_reference.py from build/Data/TorvuEngine.dll, "
               "Managed/TorvuEngine and Runtime/Export/Bindings; do not edit. Refresh it with: "
               "cmake --build build --target %s -->\n" % REFRESH_TARGET)
    out.append("\n")
    out.append("Every public type of the engine assembly `TorvuEngine.dll` (namespace `TorvuEngine`: scripts start "
               "with `using TorvuEngine;`), with its members' signatures as C# declares them and the one-line "
               "comment each has in the engine's sources or binding tables. Members a type inherits are listed "
               "under the type that declares them (the base class follows the colon); protected members are the "
               "ones a script's subclass can use. The constructor the compiler gives a class that declares none "
               "is left out. The build writes this file again into the build folder; the test "
               "`ApiReference.CommittedFileIsUpToDate` fails when it differs from this one.\n")
    out.append("\n")

    used = set()
    anchors = {t.path: _anchor(t.path, used) for t in types}

    out.append("## Types\n\n")
    for kind, title in (("class", "Classes"), ("struct", "Structs"), ("interface", "Interfaces"),
                        ("enum", "Enums"), ("delegate", "Delegates")):
        listed = [t for t in types if t.kind == kind]
        if not listed:
            continue
        out.append("%s: %s\n\n" % (title, ", ".join("[%s](#%s)" % (t.path, anchors[t.path]) for t in listed)))

    for entry in types:
        out.append("## %s\n\n" % entry.path)
        out.append("%s\n\n" % _code(entry.declaration))
        comment = tables.types.get(entry.path) if "." not in entry.path else None
        if comment is None and entry.path in sources.types:
            comment = sources.types[entry.path][0]
        if comment:
            out.append("%s\n\n" % _prose(comment))
        members = entry.members
        if entry.kind == "class":
            # The compiler's constructor of a class that declares none.
            members = [m for m in members if not (m.kind == "constructor" and not m.parameters
                                                  and (entry.path, m.name, ()) not in sources.declared
                                                  and (entry.path, m.name, ()) not in tables.members)]
        if entry.kind == "enum":
            out.append("Values:\n\n")
            for member in sorted(members, key=lambda m: m.order):
                out.append(_member_line(entry.path, member, sources, tables))
            out.append("\n")
            continue
        for kind, title in _KIND_SECTIONS:
            listed = [m for m in members if m.kind == kind]
            if not listed:
                continue
            out.append("%s:\n\n" % title)
            for member in sorted(listed, key=lambda m: (m.name.lower(), m.name, len(m.parameters), m.signature)):
                out.append(_member_line(entry.path, member, sources, tables))
            out.append("\n")
    text = "".join(out)
    return text.rstrip("\n") + "\n"


def _member_line(path, member, sources, tables):
    comment = member_comment(path, member, sources, tables)
    line = "- %s" % _code(member.signature)
    if comment:
        line += ": %s" % _prose(comment)
    return line + "\n"


def build_reference(assembly, reflector, mono, sources_dir, bindings_dir):
    listing = list_assembly(assembly, reflector, mono)
    return write_markdown(parse_listing(listing), read_sources(sources_dir), read_tables(bindings_dir))


def _shown(path):
    relative = os.path.relpath(os.path.abspath(path), os.getcwd())
    return path if relative.startswith("..") else relative


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(REPO_ROOT, "build"),
                        help="the build folder holding Data/TorvuEngine.dll and the reflector (default: build)")
    parser.add_argument("--assembly", help="the engine assembly (default: <build>/Data/TorvuEngine.dll)")
    parser.add_argument("--reflector",
                        help="TorvuApiReflect.exe (default: <build>/Tools/ApiReference/TorvuApiReflect.exe)")
    parser.add_argument("--mono", default="mono", help="the mono runtime that runs the reflector")
    parser.add_argument("--sources", default=os.path.join(REPO_ROOT, "Managed", "TorvuEngine"))
    parser.add_argument("--bindings", default=os.path.join(REPO_ROOT, "Runtime", "Export", "Bindings"))
    parser.add_argument("--committed", default=os.path.join(REPO_ROOT, COMMITTED),
                        help="the committed reference (default: docs/ScriptingAPI.md)")
    parser.add_argument("--output", help="where to write (default: the committed file; with --check "
                                         "<build>/docs/ScriptingAPI.md)")
    parser.add_argument("--check", action="store_true",
                        help="write into the build folder and compare with the committed file")
    args = parser.parse_args(argv)

    assembly = args.assembly or os.path.join(args.build_dir, "Data", "TorvuEngine.dll")
    reflector = args.reflector or os.path.join(args.build_dir, "Tools", "ApiReference", "TorvuApiReflect.exe")
    output = args.output or (os.path.join(args.build_dir, "docs", "ScriptingAPI.md") if args.check else args.committed)
    try:
        text = build_reference(assembly, reflector, args.mono, args.sources, args.bindings)
    except (ApiReferenceError, OSError) as error:
        sys.stderr.write("make_api_reference.py: %s\n" % error)
        return 2

    folder = os.path.dirname(os.path.abspath(output))
    os.makedirs(folder, exist_ok=True)
    with open(output, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(text)
    if not args.check:
        return 0

    committed = None
    if os.path.isfile(args.committed):
        with open(args.committed, encoding="utf-8") as handle:
            committed = handle.read()
    if committed == text:
        return 0
    if committed is None:
        sys.stdout.write("%s is missing\n" % _shown(args.committed))
    else:
        sys.stdout.writelines(difflib.unified_diff(committed.splitlines(True), text.splitlines(True),
                                                   "%s (committed)" % COMMITTED, "%s (generated)" % COMMITTED))
    sys.stdout.write("\nThe scripting API reference is out of date: run `cmake --build %s --target %s` "
                     "and commit %s.\n" % (_shown(args.build_dir), REFRESH_TARGET, COMMITTED))
    return 1


if __name__ == "__main__":
    sys.exit(main())
