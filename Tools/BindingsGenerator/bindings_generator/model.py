"""The binding descriptions once read: registrations, classes, rows and types."""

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
    body: Optional[str] = None    # methods and constructors: "custom" or the engine member
    getter: Optional[str] = None  # properties: "custom", the engine member, or None
    setter: Optional[str] = None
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
    body: str                     # "custom" or the engine member it forwards to


@dataclass
class Receiver:
    """What the static rows of a class forward to.

    "object": an expression naming an object (a global, or a function that
    returns a reference), reached with '.'; "pointer": an expression giving a
    pointer, reached with '->'; "scope": a namespace or a class whose static
    members are called, reached with '::'."""
    kind: str
    expression: str               # without the trailing '->' or '::'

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
        if member.body == CUSTOM:
            native = "%s_CUSTOM_%s" % (klass.name, member.name)
        else:
            native = "%s_%s" % (klass.name, _member_name(member.body))
        return [Row("INTERNAL_CALL_" + member.name, native, member, "method", _body_kind(member.body))]
    if member.shortcut is not None:
        native = "%s_Get_Shortcut%s" % (klass.name, capitalize(member.name))
        return [Row("get_" + member.name, native, member, "get", SHORTCUT)]
    rows = []
    for role, body in (("get", member.getter), ("set", member.setter)):
        if body is None:
            continue
        if body == CUSTOM:
            native = "%s_%s_Custom_Prop%s" % (klass.name, capitalize(role), capitalize(member.name))
        else:
            native = "%s_%s" % (klass.name, _member_name(body))
        rows.append(Row("%s_%s" % (role, member.name), native, member, role, _body_kind(body)))
    return rows


# "custom:Name": written by hand, yet named as a forward to the engine member
# Name, for rows that do a little more than forward.
CUSTOM_NAMED = CUSTOM + ":"


# The body of a generated component shortcut getter.
SHORTCUT = "shortcut"


def is_free_function(body):
    """'ns::Name' or '::Name': a free function rather than a member."""
    return "::" in body


def _member_name(body):
    """The part of a body that names the entry point: 'custom:Name' gives
    Name, 'ns::Name' gives Name."""
    if body.startswith(CUSTOM_NAMED):
        return body[len(CUSTOM_NAMED):]
    return body.rsplit("::", 1)[-1]


def _body_kind(body):
    return CUSTOM if body.startswith(CUSTOM_NAMED) else body
