"""The binding descriptions once read: registrations, classes, rows and types."""

import re
from dataclasses import dataclass, field
from typing import List, Optional


class BindingError(Exception):
    """A description that cannot be turned into code; the text names file and line."""


CUSTOM = "custom"


@dataclass
class ValueType:
    managed: str
    native: str
    size: int
    include: str


@dataclass
class Param:
    type: str           # managed type as written, without the optional mark
    name: str
    optional: bool = False
    default: Optional[str] = None
    modifier: Optional[str] = None   # "ref" or "out": the callee writes through the address


@dataclass
class Member:
    """One line of a class table: a method, a property or a constructor."""
    kind: str                     # "method", "property" or "constructor" ("shortcuts" only while reading)
    name: str                     # managed member name (method or property name)
    type: str                     # method result or property type ("void" for constructors)
    params: List[Param] = field(default_factory=list)
    is_static: bool = False
    visibility: str = "public"
    body: Optional[str] = None    # methods and constructors: the body as written (see split_body)
    getter: Optional[str] = None  # properties: the getter's body as written, or None
    setter: Optional[str] = None
    receiver: Optional["Receiver"] = None   # static rows: forward to this rather than the class's receiver
    optional: bool = False        # properties: the setter accepts null (or dead) engine objects
    overloads: List[List[str]] = field(default_factory=list)   # methods: extra managed overloads, by parameter names
    shortcut: Optional["Shortcut"] = None   # properties made from the shortcut list
    line: int = 0


@dataclass
class Row:
    """One binding: a managed name and the native entry point bound to it."""
    managed_name: str             # the member part, e.g. "get_layer" or "INTERNAL_CALL_CompareTag"
    native_name: str
    member: Member
    role: str                     # "method", "get", "set" or "ctor"
    # "custom" (written by hand), "shortcut", or what the generated body does:
    # the engine member or free function it forwards to, "=<value>" (returns
    # the value) or "=" (does nothing).
    body: str
    # The entry point keeps the name of a hand-written row though the
    # generator writes its body ("custom(...)", "custom:Name(...)"); such rows
    # are declared in the header, so that other code can still call them.
    named_custom: bool = False


@dataclass
class Receiver:
    """What the static rows of a class forward to.

    "object": an expression naming an object (a global, or a function that
    returns a reference), reached with '.'; "pointer": an expression giving a
    pointer, reached with '->'; "scope": a namespace or a class whose static
    members are called, reached with '::'."""
    kind: str
    expression: str               # without the trailing '->' or '::'
    # "?->": the pointer may be null; a row then returns its result type's
    # zero (nothing for void rows) without calling anything.
    nullable: bool = False

    def member(self, name):
        if self.kind == "pointer":
            return "%s->%s" % (self.expression, name)
        if self.kind == "scope":
            return "%s::%s" % (self.expression, name)
        return "%s.%s" % (self.expression, name)


@dataclass
class Shortcut:
    """One component shortcut property: name, managed class, class ID queried."""
    name: str
    type: str
    class_id: int


@dataclass
class ManagedClass:
    name: str
    base: Optional[str]
    native: Optional[str] = None
    includes: List[str] = field(default_factory=list)
    receiver: Optional[Receiver] = None
    shortcut_function: Optional[str] = None   # how the shortcut properties find their component
    # "record": the managed class wraps a native record that is no engine
    # object (its first field the native pointer); its instance rows are
    # custom and receive the managed object itself.
    is_record: bool = False
    # A record class's resolver: a function taking the managed object and
    # returning a reference to its native record (raising when there is none).
    # With one, instance rows and parameters of the class can be generated.
    resolver: Optional[str] = None
    members: List[Member] = field(default_factory=list)
    path: str = ""
    # Filled in once every class is known.
    is_engine_object: bool = False
    registration: Optional[str] = None
    planned_rows: Optional[int] = None


@dataclass
class Registration:
    function: str                 # e.g. "ExportBaseClass"
    short_name: str               # e.g. "BaseClass": names the generated source
    classes: List[str] = field(default_factory=list)
    planned: dict = field(default_factory=dict)


@dataclass
class Bindings:
    namespace: str
    registrations: List[Registration]
    classes: dict                 # name -> ManagedClass
    value_types: dict             # managed name -> ValueType
    enums: set
    shortcuts: List[Shortcut] = field(default_factory=list)
    source: str = "Runtime/Export/Bindings"   # where the descriptions live, for the banners


def capitalize(name):
    return name[:1].upper() + name[1:]


def member_rows(klass, member):
    """The rows a member registers, in registration order (getter before setter)."""
    if member.kind == "constructor":
        return [Row(".ctor", "%s_CUSTOM_%s" % (klass.name, klass.name), member, "ctor", CUSTOM)]
    if member.kind == "method":
        naming, target = split_body(member.body)
        if naming == CUSTOM:
            native = "%s_CUSTOM_%s" % (klass.name, member.name)
        else:
            native = "%s_%s" % (klass.name, naming)
        return [Row("INTERNAL_CALL_" + member.name, native, member, "method", target or CUSTOM,
                    named_custom=target is not None and _is_custom_naming(member.body))]
    if member.shortcut is not None:
        native = "%s_Get_Shortcut%s" % (klass.name, capitalize(member.name))
        return [Row("get_" + member.name, native, member, "get", SHORTCUT)]
    rows = []
    for role, body in (("get", member.getter), ("set", member.setter)):
        if body is None:
            continue
        naming, target = split_body(body)
        if naming == CUSTOM:
            native = "%s_%s_Custom_Prop%s" % (klass.name, capitalize(role), capitalize(member.name))
        else:
            native = "%s_%s" % (klass.name, naming)
        rows.append(Row("%s_%s" % (role, member.name), native, member, role, target or CUSTOM,
                        named_custom=target is not None and _is_custom_naming(body)))
    return rows


# "custom:Name": written by hand, yet named as a forward to the engine member
# Name, for rows that do a little more than forward.
CUSTOM_NAMED = CUSTOM + ":"


# The body of a generated component shortcut getter.
SHORTCUT = "shortcut"


def is_free_function(body):
    """'ns::Name' or '::Name': a free function rather than a member."""
    return "::" in split_call(body)[0]


_IDENT = r"[A-Za-z_]\w*"
_QUALIFIED = r"(?:::)?%s(?:::%s)*" % (_IDENT, _IDENT)


def split_call(target):
    """(function, arguments, fields) of what a generated body calls.

    'Name' and 'ns::Name' pass the row's parameters in order: arguments is
    None. 'Name(a,b)' gives the arguments itself, each a text (see
    table.parse_argument); 'Name(a).field.field' returns a field of the
    result. fields is the text after the call ('' or '.field...')."""
    match = re.fullmatch(r"(%s)(?:\((.*)\)((?:\.%s)*))?" % (_QUALIFIED, _IDENT), target)
    if not match:
        return target, None, ""
    function, inner, fields = match.groups()
    if inner is None:
        return function, None, ""
    return function, split_arguments(inner), fields or ""


def split_arguments(text):
    """The top-level comma-separated parts of an argument list ([] for none)."""
    if text == "":
        return []
    parts = []
    depth = 0
    current = ""
    for char in text:
        if char == "(":
            depth += 1
        elif char == ")":
            depth -= 1
        if char == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += char
    parts.append(current)
    return parts


def split_body(body):
    """(naming, target) of a body as written.

    naming is "custom" (Class_CUSTOM_Method, Class_Get_Custom_PropName) or the
    name the entry point takes after "Class_"; target is None for a body
    written by hand, else what the generated body does (see Row.body)."""
    match = re.fullmatch(r"custom(?::(\w+))?(?:\((.*)\))?", body)
    if match:
        name, inner = match.groups()
        if inner is not None and inner == "":
            inner = "="
        return (name or CUSTOM), inner
    return split_call(body)[0].rsplit("::", 1)[-1], body


def _is_custom_naming(body):
    return body.startswith(CUSTOM)


def is_constant(target):
    """A generated body that returns a value ("=<value>") or does nothing ("=")."""
    return target.startswith("=")


@dataclass
class Argument:
    """One argument of a body that gives its arguments itself.

    "param": a parameter (or "self"), passed as a plain forward passes it
    (resolved, converted), dereferenced when deref, or one of its members
    when member is set ('.x', '.GetPtr()'); "convert": function(parameter),
    the function receiving the parameter as the entry point received it;
    "constant": the text as written."""
    kind: str
    text: str
    name: Optional[str] = None
    deref: bool = False
    member: str = ""
    function: Optional[str] = None


# The constants an argument may be: numbers, strings without commas, the
# named constants of C++ and the engine (kName, Scope::kName, Scope::Member),
# the engine's global objects (gName) and calls without arguments
# (GetThing(), std::string()).
CONSTANT_ARGUMENT = (r'-?[0-9][0-9.]*[fFuUlL]*|"[^",\\]*"|nullptr|true|false|(?:%s::)?[kg][A-Z]\w*|%s::%s|%s\(\)'
                     % (_QUALIFIED, _QUALIFIED, _IDENT, _QUALIFIED))


def parse_argument(text, names):
    """The Argument a text stands for, given the names of the row's parameters; None when it is none."""
    match = re.fullmatch(r"(\*?)(%s)((?:\.%s(?:\(\))?)?)" % (_IDENT, _IDENT), text)
    if match and match.group(2) in names:
        return Argument("param", text, match.group(2), match.group(1) == "*", match.group(3))
    match = re.fullmatch(r"(\*?)(%s(?:<%s>)?)\((%s)\)" % (_QUALIFIED, _QUALIFIED, _IDENT), text)
    if match and match.group(3) in names:
        return Argument("convert", text, match.group(3), match.group(1) == "*", function=match.group(2))
    if re.fullmatch(CONSTANT_ARGUMENT, text):
        return Argument("constant", text)
    return None
