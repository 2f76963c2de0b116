"""How each managed type crosses an internal call on the native side."""

from dataclasses import dataclass
from typing import Optional

from .table import is_engine_object_type, native_class_of

# Managed primitive -> native parameter type, native result type.
_PRIMITIVES = {
    "void": (None, "void"),
    "int": ("int", "int"),
    "uint": ("uint32_t", "uint32_t"),
    "short": ("int16_t", "int16_t"),
    "char": ("uint16_t", "uint16_t"),
    "byte": ("uint8_t", "uint8_t"),
    "long": ("int64_t", "int64_t"),
    "float": ("float", "float"),
    "double": ("double", "double"),
    "IntPtr": ("void*", "void*"),
    "bool": ("ScriptingBool", "ScriptingBoolResult"),
    "string": ("MonoString*", "MonoString*"),
    "Type": ("MonoReflectionType*", "MonoReflectionType*"),
    "object": ("MonoObject*", "MonoObject*"),
}


@dataclass
class NativeParam:
    declaration: str              # "Reference<Torvu::GameObject> self"
    resolve: Optional[str]        # a statement run before anything else, or None
    argument: str                 # the expression passed to the engine member


def _is_wrapper_class(bindings, type_text):
    """A described class that wraps no engine object (a record class, a
    reference-counted wrapper): it crosses as the managed object itself."""
    klass = bindings.classes.get(type_text)
    return klass is not None and not klass.is_engine_object and type_text not in bindings.value_types


def native_param(bindings, type_text, name, optional=False, by_value=False, modifier=None):
    """by_value: value types arrive by value (property setters), otherwise by reference.
    modifier "ref" gives a writable reference, "out" a pointer to the caller's storage."""
    if modifier is not None:
        value_type = bindings.value_types.get(type_text)
        native = value_type.native if value_type is not None else _PRIMITIVES[type_text][0]
        if modifier == "ref":
            return NativeParam("%s& %s" % (native, name), None, name)
        return NativeParam("%s* %s" % (native, name), None, name)
    if type_text.endswith("[]"):
        return NativeParam("MonoArray* %s" % name, None, name)
    if is_engine_object_type(bindings, type_text):
        native = native_class_of(bindings, type_text)
        if optional:
            if native is None:
                return NativeParam("MonoObject* %s" % name, None, name)
            return NativeParam("MonoObject* %s" % name,
                               "%s* %s_ = GetOptionalReference<%s>(%s);" % (native, name, native, name),
                               "%s_" % name)
        if native is None:
            return NativeParam("Reference<Object> %s" % name, None, name)
        return NativeParam("Reference<%s> %s" % (native, name),
                           "%s* %s_ = %s.GetReference();" % (native, name, name), "%s_" % name)
    value_type = bindings.value_types.get(type_text)
    if value_type is not None:
        if by_value:
            return NativeParam("%s %s" % (value_type.native, name), None, name)
        return NativeParam("const %s& %s" % (value_type.native, name), None, name)
    if type_text in bindings.enums:
        return NativeParam("int %s" % name, None, name)
    if _is_wrapper_class(bindings, type_text):
        return record_param(bindings.classes[type_text], name)
    native, _ = _PRIMITIVES[type_text]
    if type_text == "bool":
        return NativeParam("%s %s" % (native, name), None, "%s != 0" % name)
    if type_text == "string":
        return NativeParam("%s %s" % (native, name), None, "ICallString(%s)" % name)
    return NativeParam("%s %s" % (native, name), None, name)


def record_param(klass, name):
    """The managed object of a record class; forwards reach its record through the resolver."""
    if klass.resolver is None:
        return NativeParam("MonoObject* %s" % name, None, name)
    return NativeParam("MonoObject* %s" % name, "auto& %s_ = %s(%s);" % (name, klass.resolver, name), "%s_" % name)


def zero_result(bindings, type_text):
    """What a row returns when its nullable receiver is null."""
    if type_text == "void":
        return None
    if type_text == "string":
        return 'MonoStringNew("")'
    value_type = bindings.value_types.get(type_text)
    if value_type is not None:
        return "%s()" % value_type.native
    if native_result(bindings, type_text).endswith("*"):
        return "nullptr"
    if type_text in ("float", "double"):
        return "0.0F" if type_text == "float" else "0.0"
    return "0"


def constant_result(bindings, type_text, value):
    """The return expression of a row that returns a constant."""
    if type_text == "string":
        return "MonoStringNew(%s)" % value
    return value


def native_result(bindings, type_text):
    if type_text.endswith("[]"):
        return "MonoArray*"
    if is_engine_object_type(bindings, type_text):
        return "MonoObject*"
    value_type = bindings.value_types.get(type_text)
    if value_type is not None:
        return value_type.native
    if type_text in bindings.enums:
        return "int"
    if _is_wrapper_class(bindings, type_text):
        return "MonoObject*"
    return _PRIMITIVES[type_text][1]


def convert_result(bindings, type_text, expression):
    """The return expression of a forwarding body."""
    if is_engine_object_type(bindings, type_text):
        return "ObjectToMonoObjectImpl(%s)" % expression
    if type_text == "bool":
        return "%s ? 1 : 0" % expression
    if type_text == "string":
        return "MonoStringNew(%s)" % expression
    return expression


# Managed spelling of the types in forwarders.
def managed_type(type_text):
    return type_text


def is_value_type(bindings, type_text):
    return type_text in bindings.value_types
