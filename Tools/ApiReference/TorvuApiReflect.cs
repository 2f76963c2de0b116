// Lists the public surface of an assembly for the scripting API reference.
//
//     mono TorvuApiReflect.exe ASSEMBLY
//
// One record a line, fields separated by tabs (no field holds a tab or a line
// break: string constants are written escaped):
//
//     type    PATH  KIND  DECLARATION
//     member  PATH  KIND  NAME  PARAMETER-NAMES  ORDER  SIGNATURE
//
// PATH is the type's name with its enclosing types ("GUI.WindowFunction"),
// KIND is class, struct, interface, enum or delegate for types and
// constructor, field, constant, property, method or event for members, NAME
// is the member's name as the sources spell it (a constructor's is the type's
// name, an indexer's "this"), PARAMETER-NAMES the parameters' names joined by
// commas and ORDER the member's position in the assembly's own order. The
// make_api_reference.py step joins these with the sources' comments and
// writes the Markdown.
//
// Exit status: 0 listed, 1 the assembly could not be read, 2 usage error.

using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Text;

public static class ApiReflect
{
    const BindingFlags kDeclared = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                   BindingFlags.Static | BindingFlags.DeclaredOnly;

    static readonly Dictionary<Type, string> s_Aliases = new Dictionary<Type, string> {
        { typeof(void), "void" },     { typeof(bool), "bool" },       { typeof(byte), "byte" },
        { typeof(sbyte), "sbyte" },   { typeof(char), "char" },       { typeof(short), "short" },
        { typeof(ushort), "ushort" }, { typeof(int), "int" },         { typeof(uint), "uint" },
        { typeof(long), "long" },     { typeof(ulong), "ulong" },     { typeof(float), "float" },
        { typeof(double), "double" }, { typeof(decimal), "decimal" }, { typeof(string), "string" },
        { typeof(object), "object" },
    };

    public static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: TorvuApiReflect.exe ASSEMBLY");
            return 2;
        }
        Assembly assembly;
        Type[] types;
        try
        {
            assembly = Assembly.LoadFrom(args[0]);
            types = assembly.GetTypes();
        }
        catch (Exception error)
        {
            Console.Error.WriteLine("TorvuApiReflect: " + args[0] + ": " + error.Message);
            return 1;
        }

        var output = new StringBuilder();
        var listed = new List<Type>();
        foreach (Type type in types)
        {
            if (IsVisible(type))
                listed.Add(type);
        }
        listed.Sort((a, b) => String.CompareOrdinal(PathOf(a), PathOf(b)));
        foreach (Type type in listed)
            WriteType(output, type);

        var stdout = Console.OpenStandardOutput();
        byte[] bytes = new UTF8Encoding(false).GetBytes(output.ToString());
        stdout.Write(bytes, 0, bytes.Length);
        stdout.Flush();
        return 0;
    }

    // Public, and reachable: every enclosing type public too.
    static bool IsVisible(Type type)
    {
        for (Type t = type; t != null; t = t.DeclaringType)
        {
            if (t.IsNested ? !t.IsNestedPublic : !t.IsPublic)
                return false;
        }
        return true;
    }

    static string PathOf(Type type)
    {
        string name = StripArity(type.Name);
        return type.DeclaringType != null ? PathOf(type.DeclaringType) + "." + name : name;
    }

    static string StripArity(string name)
    {
        int tick = name.IndexOf('`');
        return tick < 0 ? name : name.Substring(0, tick);
    }

    static void WriteType(StringBuilder output, Type type)
    {
        string kind;
        var declaration = new StringBuilder("public ");
        if (type.IsEnum)
        {
            kind = "enum";
            if (type.IsDefined(typeof(FlagsAttribute), false))
                declaration.Insert(0, "[Flags] ");
            declaration.Append("enum ").Append(StripArity(type.Name));
            Type underlying = Enum.GetUnderlyingType(type);
            if (underlying != typeof(int))
                declaration.Append(" : ").Append(TypeName(underlying));
        }
        else if (typeof(Delegate).IsAssignableFrom(type) && type != typeof(Delegate) && type != typeof(MulticastDelegate))
        {
            kind = "delegate";
            MethodInfo invoke = type.GetMethod("Invoke");
            declaration.Append("delegate ").Append(TypeName(invoke.ReturnType)).Append(' ').Append(StripArity(type.Name));
            declaration.Append(GenericParameters(type)).Append(Parameters(invoke.GetParameters()));
        }
        else if (type.IsInterface)
        {
            kind = "interface";
            declaration.Append("interface ").Append(StripArity(type.Name)).Append(GenericParameters(type));
            AppendBases(declaration, type, null);
        }
        else if (type.IsValueType)
        {
            kind = "struct";
            declaration.Append("struct ").Append(StripArity(type.Name)).Append(GenericParameters(type));
            AppendBases(declaration, type, null);
        }
        else
        {
            kind = "class";
            if (type.IsAbstract && type.IsSealed)
                declaration.Append("static ");
            else if (type.IsAbstract)
                declaration.Append("abstract ");
            else if (type.IsSealed)
                declaration.Append("sealed ");
            declaration.Append("class ").Append(StripArity(type.Name)).Append(GenericParameters(type));
            Type baseType = type.BaseType;
            AppendBases(declaration, type, baseType != null && baseType != typeof(object) ? baseType : null);
        }
        Record(output, "type", PathOf(type), kind, declaration.ToString());

        if (type.IsEnum)
        {
            WriteEnumMembers(output, type);
            return;
        }
        if (kind == "delegate")
            return;

        foreach (MemberInfo member in type.GetMembers(kDeclared))
            WriteMember(output, type, member);
    }

    static void AppendBases(StringBuilder declaration, Type type, Type baseType)
    {
        var bases = new List<string>();
        if (baseType != null)
            bases.Add(TypeName(baseType));
        // Only the interfaces this type adds: the base's come with the base.
        var inherited = new List<Type>();
        if (type.BaseType != null)
            inherited.AddRange(type.BaseType.GetInterfaces());
        var added = new List<string>();
        foreach (Type implemented in type.GetInterfaces())
        {
            if (!inherited.Contains(implemented) && (implemented.IsPublic || implemented.IsNestedPublic))
                added.Add(TypeName(implemented));
        }
        added.Sort(String.CompareOrdinal);
        bases.AddRange(added);
        if (bases.Count > 0)
            declaration.Append(" : ").Append(String.Join(", ", bases.ToArray()));
    }

    static void WriteEnumMembers(StringBuilder output, Type type)
    {
        FieldInfo[] fields = type.GetFields(BindingFlags.Public | BindingFlags.Static);
        Array.Sort(fields, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
        foreach (FieldInfo field in fields)
        {
            string value = Convert.ToString(field.GetRawConstantValue(), CultureInfo.InvariantCulture);
            Record(output, "member", PathOf(type), "constant", field.Name, "", Order(field),
                   field.Name + " = " + value);
        }
    }

    static string Order(MemberInfo member)
    {
        return (member.MetadataToken & 0x00FFFFFF).ToString(CultureInfo.InvariantCulture);
    }

    static void WriteMember(StringBuilder output, Type type, MemberInfo member)
    {
        string path = PathOf(type);
        switch (member.MemberType)
        {
        case MemberTypes.Constructor:
        {
            var constructor = (ConstructorInfo)member;
            if (constructor.IsStatic || !IsListed(constructor))
                return;
            Record(output, "member", path, "constructor", StripArity(type.Name), ParameterNames(constructor.GetParameters()),
                   Order(member),
                   Access(constructor) + StripArity(type.Name) + Parameters(constructor.GetParameters()));
            return;
        }
        case MemberTypes.Field:
        {
            var field = (FieldInfo)member;
            if (!IsListed(field) || field.IsSpecialName)
                return;
            var signature = new StringBuilder(Access(field));
            if (field.IsLiteral)
            {
                signature.Append("const ").Append(TypeName(field.FieldType)).Append(' ').Append(field.Name);
                signature.Append(" = ").Append(Literal(field.GetRawConstantValue(), field.FieldType));
                Record(output, "member", path, "constant", field.Name, "", Order(member), signature.ToString());
                return;
            }
            if (field.IsStatic)
                signature.Append("static ");
            if (field.IsInitOnly)
                signature.Append("readonly ");
            signature.Append(TypeName(field.FieldType)).Append(' ').Append(field.Name);
            Record(output, "member", path, "field", field.Name, "", Order(member), signature.ToString());
            return;
        }
        case MemberTypes.Property:
        {
            var property = (PropertyInfo)member;
            MethodInfo getter = property.GetGetMethod(true);
            MethodInfo setter = property.GetSetMethod(true);
            bool getListed = getter != null && IsListed(getter);
            bool setListed = setter != null && IsListed(setter);
            if (!getListed && !setListed)
                return;
            MethodInfo first = getListed ? getter : setter;
            // The property reads with the wider of its accessors' access; the
            // other accessor says its own when it is narrower.
            bool widerIsPublic = (getListed && getter.IsPublic) || (setListed && setter.IsPublic);
            var signature = new StringBuilder(widerIsPublic ? "" : "protected ");
            signature.Append(Modifiers(first, type));
            signature.Append(TypeName(property.PropertyType)).Append(' ');
            ParameterInfo[] index = property.GetIndexParameters();
            string name = index.Length > 0 ? "this" : property.Name;
            if (index.Length > 0)
                signature.Append("this").Append(Parameters(index).Replace('(', '[').Replace(')', ']'));
            else
                signature.Append(property.Name);
            signature.Append(" {");
            if (getListed)
                signature.Append(' ').Append(AccessorAccess(getter, widerIsPublic)).Append("get;");
            if (setListed)
                signature.Append(' ').Append(AccessorAccess(setter, widerIsPublic)).Append("set;");
            signature.Append(" }");
            Record(output, "member", path, "property", name, ParameterNames(index), Order(member), signature.ToString());
            return;
        }
        case MemberTypes.Method:
        {
            var method = (MethodInfo)member;
            if (!IsListed(method))
                return;
            bool isOperator = method.IsSpecialName && method.Name.StartsWith("op_", StringComparison.Ordinal);
            if (method.IsSpecialName && !isOperator)
                return; // accessors of properties and events
            var signature = new StringBuilder(Access(method));
            signature.Append(Modifiers(method, type));
            string name = method.Name;
            if (isOperator)
            {
                name = OperatorName(method);
                if (name.StartsWith("implicit", StringComparison.Ordinal) || name.StartsWith("explicit", StringComparison.Ordinal))
                    signature.Append(name).Append(' ').Append(TypeName(method.ReturnType));
                else
                    signature.Append(TypeName(method.ReturnType)).Append(' ').Append(name);
            }
            else
            {
                signature.Append(TypeName(method.ReturnType)).Append(' ').Append(name);
                if (method.IsGenericMethodDefinition)
                    signature.Append(GenericArguments(method.GetGenericArguments()));
            }
            signature.Append(Parameters(method.GetParameters()));
            Record(output, "member", path, "method", name, ParameterNames(method.GetParameters()), Order(member),
                   signature.ToString());
            return;
        }
        case MemberTypes.Event:
        {
            var anEvent = (EventInfo)member;
            MethodInfo adder = anEvent.GetAddMethod(true);
            if (adder == null || !IsListed(adder))
                return;
            string signature = Access(adder) + Modifiers(adder, type) + "event " + TypeName(anEvent.EventHandlerType) + " " +
                               anEvent.Name;
            Record(output, "member", path, "event", anEvent.Name, "", Order(member), signature);
            return;
        }
        default:
            return; // nested types are listed as types of their own
        }
    }

    // What scripts can reach: public members, and protected ones of classes
    // scripts can derive from.
    static bool IsListed(MethodBase method)
    {
        if (method.IsPublic)
            return true;
        return (method.IsFamily || method.IsFamilyOrAssembly) && !method.DeclaringType.IsSealed;
    }

    static bool IsListed(FieldInfo field)
    {
        if (field.IsPublic)
            return true;
        return (field.IsFamily || field.IsFamilyOrAssembly) && !field.DeclaringType.IsSealed;
    }

    static string Access(MethodBase method)
    {
        return method.IsPublic ? "" : "protected ";
    }

    static string Access(FieldInfo field)
    {
        return field.IsPublic ? "" : "protected ";
    }

    static string AccessorAccess(MethodInfo accessor, bool widerIsPublic)
    {
        return widerIsPublic && !accessor.IsPublic ? "protected " : "";
    }

    static string Modifiers(MethodInfo method, Type type)
    {
        if (type.IsInterface)
            return method.IsStatic ? "static " : "";
        if (method.IsStatic)
            return "static ";
        if (method.IsAbstract)
            return "abstract ";
        if (!method.IsVirtual)
            return "";
        bool overrides = method.GetBaseDefinition().DeclaringType != method.DeclaringType;
        if (overrides)
            return method.IsFinal ? "sealed override " : "override ";
        // Virtual and final without overriding: an interface member made
        // public, which scripts cannot override.
        if (method.IsFinal)
            return "";
        return "virtual ";
    }

    static string OperatorName(MethodInfo method)
    {
        switch (method.Name)
        {
        case "op_Implicit": return "implicit operator";
        case "op_Explicit": return "explicit operator";
        case "op_Addition": return "operator +";
        case "op_Subtraction": return "operator -";
        case "op_Multiply": return "operator *";
        case "op_Division": return "operator /";
        case "op_Modulus": return "operator %";
        case "op_UnaryNegation": return "operator -";
        case "op_UnaryPlus": return "operator +";
        case "op_LogicalNot": return "operator !";
        case "op_OnesComplement": return "operator ~";
        case "op_Increment": return "operator ++";
        case "op_Decrement": return "operator --";
        case "op_True": return "operator true";
        case "op_False": return "operator false";
        case "op_Equality": return "operator ==";
        case "op_Inequality": return "operator !=";
        case "op_LessThan": return "operator <";
        case "op_GreaterThan": return "operator >";
        case "op_LessThanOrEqual": return "operator <=";
        case "op_GreaterThanOrEqual": return "operator >=";
        case "op_BitwiseAnd": return "operator &";
        case "op_BitwiseOr": return "operator |";
        case "op_ExclusiveOr": return "operator ^";
        case "op_LeftShift": return "operator <<";
        case "op_RightShift": return "operator >>";
        default: return method.Name;
        }
    }

    static string GenericParameters(Type type)
    {
        if (!type.IsGenericTypeDefinition)
            return "";
        // A nested type repeats its enclosing types' parameters first.
        Type[] all = type.GetGenericArguments();
        int inherited = type.DeclaringType != null && type.DeclaringType.IsGenericTypeDefinition
                            ? type.DeclaringType.GetGenericArguments().Length
                            : 0;
        if (all.Length == inherited)
            return "";
        var own = new Type[all.Length - inherited];
        Array.Copy(all, inherited, own, 0, own.Length);
        return GenericArguments(own);
    }

    static string GenericArguments(Type[] arguments)
    {
        var names = new string[arguments.Length];
        for (int i = 0; i < arguments.Length; ++i)
            names[i] = TypeName(arguments[i]);
        return "<" + String.Join(", ", names) + ">";
    }

    static string ParameterNames(ParameterInfo[] parameters)
    {
        var names = new string[parameters.Length];
        for (int i = 0; i < parameters.Length; ++i)
            names[i] = parameters[i].Name;
        return String.Join(",", names);
    }

    static string Parameters(ParameterInfo[] parameters)
    {
        var written = new string[parameters.Length];
        for (int i = 0; i < parameters.Length; ++i)
        {
            ParameterInfo parameter = parameters[i];
            Type type = parameter.ParameterType;
            var text = new StringBuilder();
            if (type.IsByRef)
            {
                text.Append(parameter.IsOut && !parameter.IsIn ? "out " : "ref ");
                type = type.GetElementType();
            }
            else if (parameter.IsDefined(typeof(ParamArrayAttribute), false))
            {
                text.Append("params ");
            }
            text.Append(TypeName(type)).Append(' ').Append(parameter.Name);
            if (parameter.IsOptional && parameter.HasDefaultValue)
                text.Append(" = ").Append(Literal(parameter.RawDefaultValue, type));
            written[i] = text.ToString();
        }
        return "(" + String.Join(", ", written) + ")";
    }

    static string TypeName(Type type)
    {
        string alias;
        if (s_Aliases.TryGetValue(type, out alias))
            return alias;
        if (type.IsByRef)
            return TypeName(type.GetElementType());
        if (type.IsArray)
        {
            int rank = type.GetArrayRank();
            return TypeName(type.GetElementType()) + "[" + new string(',', rank - 1) + "]";
        }
        if (type.IsPointer)
            return TypeName(type.GetElementType()) + "*";
        if (type.IsGenericParameter)
            return type.Name;
        if (type.IsGenericType)
        {
            Type definition = type.GetGenericTypeDefinition();
            Type[] arguments = type.GetGenericArguments();
            if (definition == typeof(Nullable<>))
                return TypeName(arguments[0]) + "?";
            string outer = type.DeclaringType != null ? PathOf(type.DeclaringType) + "." : "";
            return outer + StripArity(type.Name) + GenericArguments(arguments);
        }
        return PathOf(type);
    }

    // A constant as C# source writes it.
    static string Literal(object value, Type type)
    {
        if (value == null || value is DBNull || value is Missing)
            return type.IsValueType && !(type.IsGenericType && type.GetGenericTypeDefinition() == typeof(Nullable<>))
                       ? "default(" + TypeName(type) + ")"
                       : "null";
        if (type.IsEnum)
        {
            string name = Enum.GetName(type, value);
            if (name != null)
                return TypeName(type) + "." + name;
            return "(" + TypeName(type) + ")" + Convert.ToString(value, CultureInfo.InvariantCulture);
        }
        if (value is bool)
            return (bool)value ? "true" : "false";
        if (value is string)
            return "\"" + Escape((string)value, '"') + "\"";
        if (value is char)
            return "'" + Escape(((char)value).ToString(), '\'') + "'";
        if (value is float)
            return FloatLiteral(((float)value).ToString("R", CultureInfo.InvariantCulture), "F");
        if (value is double)
            return FloatLiteral(((double)value).ToString("R", CultureInfo.InvariantCulture), "");
        if (value is decimal)
            return ((decimal)value).ToString(CultureInfo.InvariantCulture) + "M";
        if (value is uint)
            return Convert.ToString(value, CultureInfo.InvariantCulture) + "U";
        if (value is long)
            return Convert.ToString(value, CultureInfo.InvariantCulture) + "L";
        if (value is ulong)
            return Convert.ToString(value, CultureInfo.InvariantCulture) + "UL";
        return Convert.ToString(value, CultureInfo.InvariantCulture);
    }

    static string FloatLiteral(string text, string suffix)
    {
        switch (text)
        {
        case "NaN": return suffix == "F" ? "float.NaN" : "double.NaN";
        case "Infinity": return suffix == "F" ? "float.PositiveInfinity" : "double.PositiveInfinity";
        case "-Infinity": return suffix == "F" ? "float.NegativeInfinity" : "double.NegativeInfinity";
        }
        // A double without a point or exponent would read as an integer.
        if (suffix == "" && text.IndexOfAny(new[] { '.', 'E' }) < 0)
            text += ".0";
        return text + suffix;
    }

    static string Escape(string text, char quote)
    {
        var escaped = new StringBuilder();
        foreach (char c in text)
        {
            switch (c)
            {
            case '\\': escaped.Append("\\\\"); break;
            case '\n': escaped.Append("\\n"); break;
            case '\r': escaped.Append("\\r"); break;
            case '\t': escaped.Append("\\t"); break;
            case '\0': escaped.Append("\\0"); break;
            default:
                if (c == quote)
                    escaped.Append('\\').Append(c);
                else if (c < ' ' || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
                    escaped.Append("\\u").Append(((int)c).ToString("X4"));
                else
                    escaped.Append(c);
                break;
            }
        }
        return escaped.ToString();
    }

    static void Record(StringBuilder output, params string[] fields)
    {
        output.Append(String.Join("\t", fields)).Append('\n');
    }
}
