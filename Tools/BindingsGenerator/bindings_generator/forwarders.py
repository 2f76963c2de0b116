"""Finds hand-written rows whose bodies the generator would write itself.

A row stays "custom" only for real logic. A hand-written body that, read
loosely (local variables inlined, comments and spacing dropped), is what the
generator writes for some row body (a member of the instance, of a receiver,
of a record's resolver, a free function, a constant or nothing; passing the
row's parameters, or the arguments the hand-written call gives, read back into
the table's forms) is reported, with the body to write in the class table
instead.
"""

import dataclasses
import os
import re

from .model import CUSTOM, BindingError, Receiver, is_free_function, split_arguments
from .table import _validate_row, member_rows_of

_IDENT = r"[A-Za-z_]\w*"
_QUALIFIED = r"(?:::)?%s(?:::%s)*" % (_IDENT, _IDENT)
# The constants a generated row may return: literals and named constants.
_CONSTANT = r'-?[0-9][0-9.]*[fFuUlL]*|nullptr|true|false|"[^"\\]*"|k[A-Z]\w*|%s::%s' % (_IDENT, _IDENT)


def _definitions(sources_dir):
    """{entry point name: (file, line, body text)} of the functions defined in the sources."""
    found = {}
    if not os.path.isdir(sources_dir):
        return found
    for name in sorted(os.listdir(sources_dir)):
        if not name.endswith(".cpp"):
            continue
        path = os.path.join(sources_dir, name)
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        for match in re.finditer(r"^[^\n;{}#/]*?\b(%s)\s*\([^;{}]*\)\s*\{" % _IDENT, text, re.M):
            depth = 1
            index = match.end()
            while depth and index < len(text):
                if text[index] == "{":
                    depth += 1
                elif text[index] == "}":
                    depth -= 1
                index += 1
            line = text.count("\n", 0, match.start()) + 1
            found.setdefault(match.group(1), (path, line, text[match.end():index - 1]))
    return found


def normalize(body):
    """The body with comments and spacing dropped, local references inlined and
    the usual hand-written shapes of a null check put into the generated one."""
    body = re.sub(r"//[^\n]*", "", body)
    body = re.sub(r"\s+", " ", body).strip()
    body = body.replace("MonoStringToCpp(", "ICallString(")
    # A free function of the global namespace, qualified or not.
    body = re.sub(r"(?<![\w:>])::(?=[A-Za-z_])", "", body)
    # "if (T* v = E) S" and "T* v = E; return v != nullptr ? A : B;" test a
    # receiver that may be null, as the generated "auto* receiver" does.
    body = re.sub(r"^if \((?:const )?[\w:]+\* (\w+) = ([^;]+?)\) (.*;)$",
                  r"auto* \1 = \2; if (\1 == nullptr) return; \3", body)
    body = re.sub(r"^(?:const )?[\w:]+\* (\w+) = ([^;]+); return \1 != nullptr \? (.*) : ([^:?]*);$",
                  r"auto* \1 = \2; if (\1 == nullptr) return \4; return \3;", body)
    body = re.sub(r"^(?:const )?[\w:]+\* (\w+) = ([^;]+); return \1 != nullptr && (.*) \? 1 : 0;$",
                  r"auto* \1 = \2; if (\1 == nullptr) return 0; return \3 ? 1 : 0;", body)
    statements = [part.strip() for part in re.split(r";(?![^()]*\))", body) if part.strip()]
    kept = []
    inlined = {}
    for statement in statements:
        for name, expression in inlined.items():
            statement = re.sub(r"\b%s\b" % re.escape(name), expression, statement)
        # References and records resolved into locals: used in place.
        match = re.fullmatch(r"(?:const )?(?:auto|[\w:<>]+) ?[*&] ?(\w+) = "
                             r"(\w+\.GetReference\(\)|GetOptionalReference<[\w:]+>\(\w+\)|%s\(\w+\))"
                             % _QUALIFIED, statement)
        if match:
            inlined[match.group(1)] = match.group(2)
            continue
        match = re.fullmatch(r"auto\* (\w+) = (.*)", statement)
        if match:
            # The one receiver that may be null: named as the generator names it.
            inlined[match.group(1)] = "receiver"
            statement = "auto* receiver = %s" % match.group(2)
        kept.append(statement)
    return re.sub(r"\s+", "", ";".join(kept))


def _table_argument(text):
    """A hand-written argument read back into the form a table gives it."""
    for pattern in (r"ICallString\((\w+)\)", r"(\w+)!=0", r"GetOptionalReference<[\w:]+>\((\w+)\)"):
        match = re.fullmatch(pattern, text)
        if match:
            return match.group(1)
    match = re.fullmatch(r"(\*?)(\w+)\.GetReference\(\)", text)
    if match:
        return match.group(1) + match.group(2)
    return text


def _calls(stripped):
    """{function's last name: [(arguments, fields)]} of the calls in a normalized body:
    the arguments in table form, and the fields read from the result."""
    calls = {}
    stripped = re.sub(r"(^|[;{}])return", r"\1return ", stripped)
    for match in re.finditer(r"(?<![\w:])(%s)\(" % _QUALIFIED, stripped):
        depth = 1
        index = match.end()
        while index < len(stripped) and depth:
            if stripped[index] == "(":
                depth += 1
            elif stripped[index] == ")":
                depth -= 1
            index += 1
        if depth:
            continue
        inner = stripped[match.end():index - 1]
        fields = re.match(r"(?:\.[A-Za-z_]\w*(?![\w(]))*", stripped[index:]).group(0)
        arguments = ",".join(_table_argument(part) for part in split_arguments(inner))
        calls.setdefault(match.group(1).rsplit("::", 1)[-1], []).append((arguments, fields))
    return calls


def _candidates(klass, row, text):
    """Row bodies (and receivers) that might write the hand-written text: each
    engine member or function it calls, passing the row's parameters or the
    arguments the text gives (read back into table form)."""
    # A table writes an argument without spaces: a string with spaces is no
    # argument a table can give.
    calls = {} if re.search(r'"[^"\n]*\s[^"\n]*"', text) else _calls(normalize(text))
    for target, receiver in _plain_candidates(klass, row, text):
        yield target, receiver
        if target.startswith("="):
            continue
        for arguments, fields in calls.get(target.rsplit("::", 1)[-1], []):
            yield "%s(%s)%s" % (target, arguments, fields), receiver
    if not row.member.is_static:
        # An instance row that gives its arguments may call a free function.
        for name in sorted(set(re.findall(r"(%s)\s*\(" % _QUALIFIED, text))):
            qualified = name if "::" in name else "::" + name
            for arguments, fields in calls.get(name.rsplit("::", 1)[-1], []):
                yield "%s(%s)%s" % (qualified, arguments, fields), None


def _plain_candidates(klass, row, text):
    """Row bodies (and receivers) that might write the hand-written text."""
    member = row.member
    names = set(re.findall(r"(%s)\s*\(" % _QUALIFIED, text))
    for name in sorted(names):
        last = name.rsplit("::", 1)[-1]
        if not member.is_static:
            yield last, None
            continue
        if klass.receiver is not None:
            yield last, None
        yield (name if "::" in name else "::" + name), None
        # Receivers: what the body calls without arguments, or names, then
        # reaches members of (directly, or through a local that may be null).
        for expression in sorted(set(re.findall(r"(%s(?:\(\))?)\s*(?:\.|->|\)|;)" % _QUALIFIED, text))):
            if expression in ("return", "nullptr"):
                continue
            yield last, Receiver("object", expression)
            yield last, Receiver("pointer", expression)
            yield last, Receiver("pointer", expression, nullable=True)
    result_type = member.type if row.role in ("get", "method") else "void"
    stripped = normalize(text)
    statements = [part for part in stripped.split(";") if part]
    last = statements[-1] if statements else ""
    match = re.fullmatch(r"return(%s)" % _CONSTANT, last)
    if result_type == "string":
        match = re.fullmatch(r"returnMonoStringNew\((%s)\)" % _CONSTANT, last)
    if match:
        yield "=" + match.group(1), None
    if result_type == "void":
        yield "=", None


def _written_as(klass, row, target, receiver):
    """The table body that has the generator write the row, keeping its entry point's name."""
    if "_CUSTOM_" in row.native_name or "_Custom_Prop" in row.native_name:
        naming = CUSTOM
    else:
        name = row.native_name[len(klass.name) + 1:]
        if target == name and receiver is None:
            return name
        naming = CUSTOM + ":" + name
    text = "%s(%s)" % (naming, "" if target == "=" else target)
    if receiver is not None:
        arrow = "?->" if receiver.nullable else ("->" if receiver.kind == "pointer" else "")
        text += " receiver=%s%s" % (receiver.expression, arrow)
    return text


def plain_forwarders(bindings, sources_dir):
    """Lines naming each hand-written row the generator could write, with what to write instead."""
    from .cpp_writer import _forward_body
    definitions = _definitions(sources_dir)
    problems = []
    for name in sorted(bindings.classes):
        klass = bindings.classes[name]
        for row in member_rows_of(klass):
            if row.body != CUSTOM or row.role == "ctor" or row.native_name not in definitions:
                continue
            path, line, text = definitions[row.native_name]
            written = normalize(text)
            seen = set()
            for target, receiver in _candidates(klass, row, text):
                key = (target, receiver.expression if receiver else None, receiver.nullable if receiver else None)
                if key in seen:
                    continue
                seen.add(key)
                member = dataclasses.replace(row.member, receiver=receiver or row.member.receiver)
                if member.is_static and receiver is None and member.receiver is None and klass.receiver is None \
                        and not target.startswith("=") and not is_free_function(target):
                    continue
                candidate = dataclasses.replace(row, body=target, member=member, named_custom=True)
                try:
                    _validate_row(bindings, klass, candidate)
                    generated = normalize("\n".join(_forward_body(bindings, klass, candidate)))
                except (AttributeError, KeyError, IndexError, BindingError):
                    continue
                if generated == written:
                    problems.append("%s:%d: %s is a plain forwarder written by hand; describe it in %s as %s\n" %
                                    (os.path.relpath(path), line, row.native_name,
                                     os.path.basename(klass.path), _written_as(klass, row, target, receiver)))
                    break
    return problems
