"""Reads the binding descriptions.

A folder of descriptions holds:

Registrations.txt   the twelve registration functions in their order; under each,
                    indented, its managed classes in row order with the number of
                    rows the class will have once complete:
                        ExportBaseClass
                            Object 15
                            GameObject 39
Types.txt           the managed value types and enums that cross internal calls:
                        value Vector3 Vector3f 12 Runtime/Math/Vector3.h
                        enum HideFlags
Shortcuts.txt       (optional) the component shortcut properties, one a line:
                        <property> <managed class> <class ID>
<Class>.txt         one managed class and its internal calls, one line each:
                        class GameObject : Object
                        native Torvu::GameObject
                        include Runtime/BaseClasses/GameObject.h
                        receiver GetTimeManager()->
                        shortcuts QueryComponentShortcut
                        record
                        property int layer get=GetLayer set=SetLayer
                        property static float deltaTime get=GetDeltaTime
                        property static int processorCount get=systeminfo::GetProcessorCount
                        method bool CompareTag(string tag) custom
                        method static void Destroy(Object? obj, float t = 0.0F) custom
                        method void Send(string name, object value = null, SendMessageOptions options = SendMessageOptions.RequireReceiver) custom overload=name,options
                        method Vector3 TransformPoint(Vector3 position) TransformPoint
                        constructor custom

'#' starts a comment. A member's body is "custom" (written by hand under
Runtime/Export), "custom:<Name>" (written by hand, but named <Class>_<Name>
like a forward, for rows that do a little more than forward), or what the
generated body forwards to: an engine member name (of the instance for
instance rows, of the class's receiver for static rows) or a qualified free
function ("ns::Name", "::Name" for the global namespace; static rows only).

A receiver is "<expression>" (an object or a function returning a reference:
'.'), "<expression>->" (a pointer: '->') or "<scope>::" (a namespace or a
class with static members). "Type?" marks an engine-object parameter (or
property value) that may be null; "= value" gives a trailing parameter a
default, for which a shorter managed overload is written ("= Enum.Member" for
enums); "overload=a,b" after a method's body writes one more overload taking
just those parameters, the others taking their defaults. "shortcuts <Function>"
puts the properties of Shortcuts.txt at its place in the row order; each
getter returns <Function>(self, <class ID>). "record" marks a class that wraps
a native record which is no engine object: its instance rows receive the
managed object itself (MonoObject* self) and are custom unless "resolver
<Function>" names the function that turns the managed object into a
reference to its record.

"custom(...)" and "custom:<Name>(...)" keep the entry point name of a
hand-written row while the generator writes the body: "custom(Member)",
"custom(ns::Function)", "custom(=<value>)" (a constant result) or "custom()"
(nothing). "<expression>?->" is a receiver that may be null, and
"receiver=<receiver>" after a row's bodies gives the row its own receiver
(a parameter's name makes that parameter the receiver).

A member or function body may give its arguments, without spaces:
"Member(0,x,Convert(name),*object,color.r)" (parameters as a plain forward
passes them, dereferenced or a member of a value type, converters of a
parameter as received, constants), then ".field" to return a field of the
result; instance rows that give their arguments may call free functions.
"""

import os
import re

from .model import (CUSTOM, SHORTCUT, BindingError, Bindings, ManagedClass, Member, Param, Receiver,
                    Registration, Shortcut, ValueType, is_constant, is_free_function, member_rows, parse_argument,
                    split_call)

REGISTRATIONS_FILE = "Registrations.txt"
TYPES_FILE = "Types.txt"
SHORTCUTS_FILE = "Shortcuts.txt"

_IDENT = r"[A-Za-z_][A-Za-z0-9_]*"
_VISIBILITIES = ("public", "private", "internal", "protected")
_TYPE = r"[A-Za-z_][A-Za-z0-9_.]*\??(?:\[\])?"
_QUALIFIED = r"(?:::)?%s(?:::%s)*" % (_IDENT, _IDENT)
# A receiver: a possibly qualified name, called or not (with constant
# arguments, written without spaces).
_RECEIVER = r"(%s(?:\([^()\s]*\))?)(\??->)?|(%s)::" % (_QUALIFIED, _QUALIFIED)


def _strip(line):
    return line.split("#", 1)[0].rstrip()


def _fail(path, line, text):
    raise BindingError("%s:%d: %s" % (path, line, text))


def read_registrations(path):
    registrations = []
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = _strip(raw)
            if not line.strip():
                continue
            words = line.split()
            if not line[0].isspace():
                if len(words) != 1 or not re.fullmatch(r"Export" + _IDENT, words[0]):
                    _fail(path, number, "expected a registration function name such as ExportBaseClass")
                registrations.append(Registration(words[0], words[0][len("Export"):]))
                continue
            if not registrations:
                _fail(path, number, "a class line must follow a registration function")
            if len(words) != 2 or not re.fullmatch(_IDENT, words[0]) or not words[1].isdigit():
                _fail(path, number, "expected '<Class> <planned row count>'")
            registration = registrations[-1]
            registration.classes.append(words[0])
            registration.planned[words[0]] = int(words[1])
    return registrations


def read_types(path):
    value_types = {}
    enums = set()
    if not os.path.exists(path):
        return value_types, enums
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            words = _strip(raw).split()
            if not words:
                continue
            if words[0] == "value" and len(words) == 5 and words[3].isdigit():
                value_types[words[1]] = ValueType(words[1], words[2], int(words[3]), words[4])
            elif words[0] == "enum" and len(words) == 2:
                enums.add(words[1])
            else:
                _fail(path, number, "expected 'value <Managed> <Native> <size> <header>' or 'enum <Managed>'")
    return value_types, enums


def read_shortcuts(path):
    shortcuts = []
    if not os.path.exists(path):
        return shortcuts
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            words = _strip(raw).split()
            if not words:
                continue
            if len(words) != 3 or not re.fullmatch(_IDENT, words[0]) or not re.fullmatch(_IDENT, words[1]) \
                    or not words[2].isdigit():
                _fail(path, number, "expected '<property> <managed class> <class ID>'")
            if any(shortcut.name == words[0] for shortcut in shortcuts):
                _fail(path, number, "the shortcut %s is listed twice" % words[0])
            shortcuts.append(Shortcut(words[0], words[1], int(words[2])))
    return shortcuts


def parse_receiver(text, path, number):
    match = re.fullmatch(_RECEIVER, text)
    if not match:
        _fail(path, number, "a receiver is '<expression>', '<expression>->' or '<namespace>::', not '%s' "
                            "('<expression>?->' for a pointer that may be null)" % text)
    expression, arrow, scope = match.groups()
    if scope is not None:
        return Receiver("scope", scope)
    return Receiver("pointer" if arrow else "object", expression, nullable=arrow == "?->")


def _parse_modifiers(words):
    is_static = False
    visibility = "public"
    while words and (words[0] == "static" or words[0] in _VISIBILITIES):
        if words[0] == "static":
            is_static = True
        else:
            visibility = words[0]
        words = words[1:]
    return is_static, visibility, words


def _parse_params(text, path, number):
    params = []
    text = text.strip()
    if not text:
        return params
    for part in text.split(","):
        match = re.fullmatch(r"\s*(?:(ref|out)\s+)?(%s)\s+(%s)\s*(?:=\s*(\S(?:.*\S)?))?\s*" % (_TYPE, _IDENT), part)
        if not match:
            _fail(path, number, "cannot read the parameter '%s'" % part.strip())
        modifier, type_text, name, default = match.groups()
        optional = "?" in type_text
        if modifier and (optional or default is not None):
            _fail(path, number, "%s parameters can be neither optional nor defaulted" % modifier)
        params.append(Param(type_text.replace("?", ""), name, optional, default, modifier))
    seen_default = False
    for param in params:
        if param.default is not None:
            seen_default = True
        elif seen_default:
            _fail(path, number, "only trailing parameters can have defaults")
    return params


# What a generated body does: an engine member or free function, "=<value>"
# (a constant result) or nothing at all.
_CALL = r"%s(?:\(.*\)(?:\.%s)*)?" % (_QUALIFIED, _IDENT)
_GENERATED = r"%s|=\S*" % _CALL


def _parse_body(word, path, number):
    if word == CUSTOM or re.fullmatch(_CALL, word) or re.fullmatch(CUSTOM + ":" + _IDENT, word):
        return word
    if re.fullmatch(r"%s(?::%s)?\((?:%s)?\)" % (CUSTOM, _IDENT, _GENERATED), word):
        return word
    _fail(path, number, "a body is 'custom', 'custom:<Name>' or an engine member name ('Name', or "
                        "'ns::Name' for a free function), not '%s'; the custom forms may add what the generator "
                        "writes: 'custom(Name)', 'custom(ns::Name)', 'custom(=<value>)', 'custom()'" % word)


def _parse_options(text, path, number, allow_overloads):
    """overload=a,b and receiver=<receiver> after a row's bodies."""
    overloads = []
    receiver = None
    for word in text.split():
        if word.startswith("receiver="):
            if receiver is not None:
                _fail(path, number, "a row has one receiver")
            receiver = parse_receiver(word[len("receiver="):], path, number)
            continue
        match = re.fullmatch(r"overload=(%s(?:,%s)*)" % (_IDENT, _IDENT), word)
        if not allow_overloads:
            _fail(path, number, "expected get=<body> or set=<body> (then receiver=<receiver>), not '%s'" % word)
        if not match:
            _fail(path, number, "expected overload=<parameter>,<parameter>... or receiver=<receiver>, not '%s'"
                  % word)
        overloads.append(match.group(1).split(","))
    return overloads, receiver


def parse_member(line, path, number):
    words = line.split()
    kind = words[0].split("(", 1)[0]
    if kind == "constructor":
        # A record's constructor may take arguments: "constructor(string url) custom".
        match = re.fullmatch(r"constructor\s*(?:\((.*)\))?\s+(\S+)", line.strip())
        if not match or match.group(2) != CUSTOM:
            _fail(path, number, "a constructor is written 'constructor custom' or 'constructor(<parameters>) custom'")
        params = _parse_params(match.group(1) or "", path, number)
        if any(param.default is not None or param.modifier for param in params):
            _fail(path, number, "constructor parameters take no defaults and are neither ref nor out")
        return Member("constructor", ".ctor", "void", params, body=CUSTOM, line=number)
    if kind == "property":
        is_static, visibility, rest = _parse_modifiers(words[1:])
        if len(rest) < 3:
            _fail(path, number, "expected 'property [static] <type> <name> get=<body> [set=<body>]'")
        type_text, name = rest[0], rest[1]
        if not re.fullmatch(_TYPE, type_text) or not re.fullmatch(_IDENT, name):
            _fail(path, number, "cannot read the property type and name")
        member = Member("property", name, type_text.replace("?", ""), is_static=is_static, visibility=visibility,
                        optional="?" in type_text, line=number)
        options = []
        for accessor in rest[2:]:
            match = re.fullmatch(r"(get|set)=(\S+)", accessor)
            if not match:
                options.append(accessor)
                continue
            if options:
                _fail(path, number, "get= and set= come before the options")
            role, body = match.groups()
            if getattr(member, role + "ter") is not None:
                _fail(path, number, "%s is given twice" % role)
            setattr(member, role + "ter", _parse_body(body, path, number))
        _, member.receiver = _parse_options(" ".join(options), path, number, allow_overloads=False)
        if member.getter is None and member.setter is None:
            _fail(path, number, "a property needs get= or set=")
        return member
    if kind == "method":
        match = re.fullmatch(r"method\s+((?:(?:static|%s)\s+)*)(%s)\s+(%s)\s*\(([^()]*)\)\s+(\S+)((?:\s+\S+)*)" %
                             ("|".join(_VISIBILITIES), _TYPE, _IDENT), line.strip())
        if not match:
            _fail(path, number, "expected 'method [static] <result> <Name>(<parameters>) <body> [overload=...]'")
        modifiers, result, name, params, body, overloads = match.groups()
        is_static, visibility, _ = _parse_modifiers(modifiers.split())
        if "?" in result:
            _fail(path, number, "a result cannot be marked optional")
        overloads, receiver = _parse_options(overloads, path, number, allow_overloads=True)
        return Member("method", name, result, _parse_params(params, path, number), is_static, visibility,
                      body=_parse_body(body, path, number), overloads=overloads, receiver=receiver, line=number)
    _fail(path, number, "a row starts with 'method', 'property' or 'constructor'")


def read_class(path):
    klass = None
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = _strip(raw)
            if not line.strip():
                continue
            words = line.split()
            key = words[0].split("(", 1)[0]
            if key == "class":
                match = re.fullmatch(r"class\s+(%s)(?:\s*:\s*(%s))?" % (_IDENT, _IDENT), line.strip())
                if klass is not None or not match:
                    _fail(path, number, "expected one 'class <Name> [: <Base>]' line first")
                klass = ManagedClass(match.group(1), match.group(2), path=path)
                continue
            if klass is None:
                _fail(path, number, "the file must start with 'class <Name> [: <Base>]'")
            if key == "native" and len(words) == 2:
                klass.native = words[1]
            elif key == "include" and len(words) == 2:
                klass.includes.append(words[1])
            elif key == "receiver" and len(words) == 2:
                if klass.receiver is not None:
                    _fail(path, number, "a class has one receiver")
                klass.receiver = parse_receiver(words[1], path, number)
            elif key == "shortcuts" and len(words) == 2 and re.fullmatch(_QUALIFIED, words[1]):
                if klass.shortcut_function is not None:
                    _fail(path, number, "the shortcuts are placed once")
                klass.shortcut_function = words[1]
                # Stands for the shortcut properties until the list is read.
                klass.members.append(Member("shortcuts", "", "", line=number))
            elif key == "record" and len(words) == 1:
                klass.is_record = True
            elif key == "resolver" and len(words) == 2 and re.fullmatch(_QUALIFIED, words[1]):
                if klass.resolver is not None:
                    _fail(path, number, "a class has one resolver")
                klass.resolver = words[1]
            elif key in ("method", "property", "constructor"):
                klass.members.append(parse_member(line, path, number))
            else:
                _fail(path, number, "unknown line '%s'" % line.strip())
    if klass is None:
        raise BindingError("%s: no 'class' line" % path)
    expected = os.path.splitext(os.path.basename(path))[0]
    if klass.name != expected:
        raise BindingError("%s: the file of class %s must be named %s.txt" % (path, klass.name, klass.name))
    return klass


def read_bindings(folder, namespace="TorvuEngine", source="Runtime/Export/Bindings"):
    registrations = read_registrations(os.path.join(folder, REGISTRATIONS_FILE))
    value_types, enums = read_types(os.path.join(folder, TYPES_FILE))
    shortcuts = read_shortcuts(os.path.join(folder, SHORTCUTS_FILE))
    classes = {}
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".txt") or entry in (REGISTRATIONS_FILE, TYPES_FILE, SHORTCUTS_FILE):
            continue
        klass = read_class(os.path.join(folder, entry))
        _expand_shortcuts(klass, shortcuts)
        classes[klass.name] = klass
    bindings = Bindings(namespace, registrations, classes, value_types, enums, shortcuts, source)
    validate(bindings)
    return bindings


def _expand_shortcuts(klass, shortcuts):
    members = []
    for member in klass.members:
        if member.kind != "shortcuts":
            members.append(member)
            continue
        if not shortcuts:
            raise BindingError("%s:%d: 'shortcuts' needs the list in %s" % (klass.path, member.line, SHORTCUTS_FILE))
        for shortcut in shortcuts:
            members.append(Member("property", shortcut.name, shortcut.type, getter=CUSTOM, shortcut=shortcut,
                                  line=member.line))
    klass.members = members


def _is_engine_object(classes, name, seen=()):
    if name == "Object" and name in classes and classes[name].base is None:
        return True
    klass = classes.get(name)
    if klass is None or klass.base is None or name in seen:
        return False
    return _is_engine_object(classes, klass.base, seen + (name,))


def native_class_of(bindings, name):
    """The engine class behind a managed engine-object class."""
    klass = bindings.classes.get(name)
    if klass is None or not klass.native:
        return None
    return klass.native


def validate(bindings):
    classes = bindings.classes
    for klass in classes.values():
        if klass.base is not None and klass.base not in classes:
            raise BindingError("%s: base class %s has no description" % (klass.path, klass.base))
        klass.is_engine_object = _is_engine_object(classes, klass.name)

    placed = {}
    for registration in bindings.registrations:
        for name in registration.classes:
            if name in placed:
                raise BindingError("%s: class %s is listed under both %s and %s" %
                                   (REGISTRATIONS_FILE, name, placed[name], registration.function))
            placed[name] = registration.function
            if name in classes:
                classes[name].registration = registration.function
                classes[name].planned_rows = registration.planned[name]

    managed_names = {}
    native_names = {}
    for klass in classes.values():
        # Checked once per class, rows or none: a record class holds its native
        # pointer in field 1, where engine objects keep their instance ID and
        # value types their data.
        if klass.resolver is not None and not klass.is_record:
            raise BindingError("%s: only record classes have a resolver" % klass.path)
        if klass.is_record and (klass.is_engine_object or klass.name in bindings.value_types):
            raise BindingError("%s: a record class is neither an engine-object class nor a value type" % klass.path)
        rows = member_rows_of(klass)
        if rows and klass.registration is None:
            raise BindingError("%s: class %s has internal calls but no registration function in %s" %
                               (klass.path, klass.name, REGISTRATIONS_FILE))
        for row in rows:
            full = "%s.%s::%s" % (bindings.namespace, klass.name, row.managed_name)
            if full in managed_names:
                raise BindingError("%s:%d: %s is bound twice" % (klass.path, row.member.line, full))
            managed_names[full] = row
            _validate_row(bindings, klass, row)
            for other_class, other in native_names.get(row.native_name, []):
                # Forwards to overloads of one engine member become overloads
                # of one entry point; anything else is the same row twice.
                if row.body == CUSTOM or other.body == CUSTOM or row.named_custom or other.named_custom or \
                        _native_parameters(bindings, klass, row) == _native_parameters(bindings, other_class, other):
                    raise BindingError("%s:%d: the native entry point %s is used twice" %
                                       (klass.path, row.member.line, row.native_name))
            native_names.setdefault(row.native_name, []).append((klass, row))
        if klass.planned_rows is not None and len(rows) > klass.planned_rows:
            raise BindingError("%s: class %s has %d rows, more than the %d of %s" %
                               (klass.path, klass.name, len(rows), klass.planned_rows, REGISTRATIONS_FILE))


def _native_parameters(bindings, klass, row):
    from .cpp_writer import native_parameter_types
    return native_parameter_types(bindings, klass, row)


def member_rows_of(klass):
    rows = []
    for member in klass.members:
        rows.extend(member_rows(klass, member))
    return rows


def _validate_row(bindings, klass, row):
    member = row.member
    where = "%s:%d" % (klass.path, member.line)
    is_value_class = klass.name in bindings.value_types
    if row.body == SHORTCUT:
        if not klass.is_engine_object or not klass.native:
            raise BindingError("%s: shortcuts need an engine-object class with a 'native' line" % where)
        if not is_engine_object_type(bindings, member.type):
            raise BindingError("%s: the shortcut %s names %s, which is no engine-object class" %
                               (where, member.name, member.type))
    if is_value_class and klass.base is not None:
        raise BindingError("%s: value type %s cannot have a base class" % (where, klass.name))
    if member.kind == "constructor" and not klass.is_engine_object and not klass.is_record:
        raise BindingError("%s: only engine-object classes and record classes have native constructors" % where)
    if member.kind == "constructor" and member.params and not klass.is_record:
        # An engine object is made by the engine and bound to its wrapper;
        # only a record's constructor takes what it is made from.
        raise BindingError("%s: constructor parameters are for record classes only" % where)
    if member.kind == "constructor" and any(param.type in bindings.value_types for param in member.params):
        # The runtime hands a constructor's value-type arguments over by value.
        raise BindingError("%s: constructor parameters cannot be value types" % where)
    if klass.is_record and not member.is_static and row.body != CUSTOM and not is_constant(row.body) \
            and klass.resolver is None and not (is_free_function(row.body) and split_call(row.body)[1] is not None):
        raise BindingError("%s: the instance rows of a record class are custom unless the class has a 'resolver' line "
                           "(or they call a free function with the arguments they name)" % where)
    if row.body not in (CUSTOM, SHORTCUT) and is_constant(row.body):
        result_type = member.type if row.role in ("get", "method") else "void"
        if result_type == "void" and row.body != "=":
            raise BindingError("%s: a row without a result does nothing ('custom()'), it returns no %s" %
                               (where, row.body[1:]))
        if result_type != "void" and row.body == "=":
            raise BindingError("%s: a row with a result needs a value ('custom(=<value>)')" % where)
        if not row.named_custom:
            raise BindingError("%s: a constant body is written inside custom(...)" % where)
    if member.receiver is not None and not member.is_static:
        raise BindingError("%s: only static rows have a receiver" % where)
    if not member.is_static and member.kind != "constructor":
        if not klass.is_engine_object and not is_value_class and not klass.is_record:
            raise BindingError("%s: instance members need an engine-object class, a record class or a value type"
                               % where)
        if row.body != CUSTOM and not is_constant(row.body) and not klass.native and not is_value_class \
                and klass.resolver is None and not is_free_function(row.body):
            raise BindingError("%s: class %s needs a 'native' line for rows that forward" % (where, klass.name))
    if row.body not in (CUSTOM, SHORTCUT) and not is_constant(row.body):
        if member.is_static and not is_free_function(row.body) and klass.receiver is None \
                and member.receiver is None:
            raise BindingError("%s: a static %s that forwards needs a 'receiver' line or a qualified function "
                               "name (ns::Name, ::Name)" % (where, member.kind))
        explicit = split_call(row.body)[1]
        if not member.is_static and is_free_function(row.body) and explicit is None:
            raise BindingError("%s: an instance row forwards to a member of %s, not to %s (unless it names "
                               "its arguments, self among them)" % (where, klass.native or klass.name, row.body))
        if explicit is not None:
            _validate_arguments(bindings, klass, row, explicit, where)
    types = [member.type] + [param.type for param in member.params]
    for type_text in types:
        base = type_text[:-2] if type_text.endswith("[]") else type_text
        if not known_type(bindings, base):
            raise BindingError("%s: unknown type %s (describe the class or list it in %s)" %
                               (where, base, TYPES_FILE))
    if member.optional and not is_engine_object_type(bindings, member.type):
        raise BindingError("%s: only engine-object properties can be optional" % where)
    for param in member.params:
        if param.modifier and not (param.type in bindings.value_types or param.type in BY_ADDRESS_PRIMITIVES):
            raise BindingError("%s: only value types and numbers can be %s parameters" % (where, param.modifier))
        if param.optional and not is_engine_object_type(bindings, param.type):
            raise BindingError("%s: only engine-object parameters can be optional" % where)
        if row.body != CUSTOM and not is_constant(row.body) and is_engine_object_type(bindings, param.type) \
                and not native_class_of(bindings, param.type):
            raise BindingError("%s: class %s needs a 'native' line to be passed to a forwarding row" %
                               (where, param.type))
    if row.body != CUSTOM and not is_constant(row.body) and member.type.endswith("[]") \
            and split_call(row.body)[1] is None:
        raise BindingError("%s: array results need a custom body, or a function given its arguments that "
                           "makes the array" % where)
    _validate_defaults(bindings, member, where)


def _row_parameters(bindings, klass, row):
    """{name: managed type} of what a row's entry point receives."""
    member = row.member
    names = {}
    if not member.is_static:
        names["self"] = klass.name
    if row.role == "set":
        names["value"] = member.type
    elif row.role == "method":
        for param in member.params:
            names[param.name] = param.type
    return names


def _validate_arguments(bindings, klass, row, explicit, where):
    names = _row_parameters(bindings, klass, row)
    arguments = []
    for text in explicit:
        argument = parse_argument(text, names)
        if argument is None:
            raise BindingError("%s: the argument '%s' is none of a parameter ('name', '*name', 'name.member'), "
                               "a converter of one ('Function(name)') or a constant" % (where, text))
        arguments.append(argument)
        if argument.kind == "param":
            type_text = names[argument.name]
            if argument.deref and not is_engine_object_type(bindings, type_text):
                raise BindingError("%s: only engine objects are dereferenced ('%s')" % (where, text))
            if argument.member and type_text not in bindings.value_types:
                raise BindingError("%s: only value types give members ('%s')" % (where, text))
    # A converter may raise, and a string converted for the call would then
    # never be freed: such rows stay written by hand.
    if any(argument.kind == "convert" for argument in arguments) and \
            any(argument.kind == "param" and names[argument.name] == "string" for argument in arguments):
        raise BindingError("%s: a row that converts an argument cannot also pass a string" % where)


def _validate_defaults(bindings, member, where):
    for param in member.params:
        if param.default is None:
            continue
        if param.type in bindings.enums:
            if not re.fullmatch(r"%s\.%s" % (re.escape(param.type), _IDENT), param.default):
                raise BindingError("%s: the default of %s %s is written %s.<Member>, not '%s'" %
                                   (where, param.type, param.name, param.type, param.default))
        elif re.fullmatch(r"(%s)\.%s" % (_IDENT, _IDENT), param.default) and \
                param.default.split(".")[0] in bindings.enums:
            raise BindingError("%s: %s is no default for %s %s" % (where, param.default, param.type, param.name))
    names = [param.name for param in member.params]
    shapes = [names[:cut] for cut in range(len(names) + 1)
              if all(param.default is not None for param in member.params[cut:])]
    for overload in member.overloads:
        unknown = [name for name in overload if name not in names]
        if unknown:
            raise BindingError("%s: overload=%s names no parameter %s" % (where, ",".join(overload), unknown[0]))
        if [name for name in names if name in overload] != overload:
            raise BindingError("%s: overload=%s keeps the parameters out of order" % (where, ",".join(overload)))
        for param in member.params:
            if param.name not in overload and param.default is None:
                raise BindingError("%s: overload=%s leaves out %s, which has no default" %
                                   (where, ",".join(overload), param.name))
        if overload in shapes:
            raise BindingError("%s: overload=%s is written already" % (where, ",".join(overload)))
        shapes.append(overload)


# Primitives whose managed and native storage agree, so that they can be
# written through an address (managed bool is one byte, ScriptingBool two).
BY_ADDRESS_PRIMITIVES = {"int", "float", "double", "uint", "short", "char", "byte", "long"}

PRIMITIVES = {"void", "bool", "int", "float", "double", "string", "Type", "object", "IntPtr", "uint", "short", "char", "byte", "long"}


def known_type(bindings, name):
    return (name in PRIMITIVES or name in bindings.value_types or name in bindings.enums
            or is_engine_object_type(bindings, name) or name in bindings.classes)


def is_engine_object_type(bindings, name):
    klass = bindings.classes.get(name)
    return klass is not None and klass.is_engine_object
